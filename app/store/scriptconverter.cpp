#include "store/scriptconverter.h"

#include <cstdio>
#include <exception>
#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DartsDict.hpp>
#include <opencc/DictGroup.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>
#include <opencc/MaxMatchSegmentation.hpp>

namespace {

constexpr char kDataFolder[] = YMX_OPENCC_DATA "/";

// OpenCC ships its dictionaries as marisa tries, which are small but slow to
// search. Rebuilt as double-array tries they convert several times faster;
// the entries, and so the result, stay the same. The double array needs its
// keys in order.
opencc::DictPtr loadDictionary(const char *name, ScriptConverter::Tables tables)
{
    const std::string path = std::string(kDataFolder) + name;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw ScriptConverter::LoadError(path + ": cannot read OpenCC's dictionary");
    opencc::MarisaDictPtr marisa;
    try {
        marisa = opencc::MarisaDict::NewFromFile(file);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    std::fclose(file);
    if (tables == ScriptConverter::Tables::AsShipped)
        return marisa;
    marisa->GetLexicon()->Sort();
    return opencc::DartsDict::NewFromDict(*marisa);
}

} // namespace

// The chain of OpenCC's t2s (or s2t) configuration: maximum-match
// segmentation on the phrase table, then phrases before single characters.
struct ScriptConverter::Chain
{
    opencc::Converter converter;

    static opencc::Converter build(Script script, Tables tables)
    {
        const bool toSimplified = script == Script::Simplified;
        const opencc::DictPtr phrases = loadDictionary(toSimplified ? "TSPhrases.ocd2" : "STPhrases.ocd2", tables);
        const opencc::DictPtr characters = loadDictionary(toSimplified ? "TSCharacters.ocd2" : "STCharacters.ocd2", tables);
        const auto group = std::make_shared<opencc::DictGroup>(std::list<opencc::DictPtr> {phrases, characters});
        const auto chain = std::make_shared<opencc::ConversionChain>(
            std::list<opencc::ConversionPtr> {std::make_shared<opencc::Conversion>(group)});
        return opencc::Converter(toSimplified ? "t2s" : "s2t", std::make_shared<opencc::MaxMatchSegmentation>(phrases), chain);
    }
};

ScriptConverter::ScriptConverter(Script script, Tables tables)
{
    if (script == Script::Original)
        return;
    try {
        m_chain = std::make_unique<Chain>(Chain {Chain::build(script, tables)});
    } catch (const LoadError &) {
        throw;
    } catch (const std::exception &error) {
        throw LoadError(std::string(script == Script::Simplified ? "cannot load OpenCC's traditional-to-simplified tables: "
                                                                 : "cannot load OpenCC's simplified-to-traditional tables: ")
            + error.what());
    }
}

ScriptConverter::~ScriptConverter() = default;

QString ScriptConverter::convert(const QString &text) const
{
    if (!m_chain || text.isEmpty())
        return text;
    const QByteArray utf8 = text.toUtf8();
    QByteArray result;
    result.reserve(utf8.size());
    for (qsizetype start = 0;;) {
        const qsizetype nul = utf8.indexOf('\0', start);
        const qsizetype end = nul < 0 ? utf8.size() : nul;
        if (end > start) {
            const std::string converted
                = m_chain->converter.Convert(std::string(utf8.constData() + start, std::size_t(end - start)));
            result.append(converted.data(), qsizetype(converted.size()));
        }
        if (nul < 0)
            break;
        result.append('\0');
        start = nul + 1;
    }
    return QString::fromUtf8(result);
}
