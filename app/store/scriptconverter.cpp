#include "store/scriptconverter.h"

#include <cstdio>
#include <exception>
#include <opencc/DartsDict.hpp>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>
#include <opencc/UTF8Util.hpp>
#include <string>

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

// OpenCC's t2s (or s2t) configuration, done here on the tables directly:
// maximum-match segmentation on the phrase table, then each segment
// converted with phrases before single characters. OpenCC's own converter
// gives the same text but allocates strings for every segment and match,
// which was most of the importer's conversion time.
struct ScriptConverter::Chain
{
    opencc::DictPtr phrases;
    opencc::DictPtr characters;

    static Chain build(Script script, Tables tables)
    {
        const bool toSimplified = script == Script::Simplified;
        return {loadDictionary(toSimplified ? "TSPhrases.ocd2" : "STPhrases.ocd2", tables),
            loadDictionary(toSimplified ? "TSCharacters.ocd2" : "STCharacters.ocd2", tables)};
    }

    // Appends the conversion of the UTF-8 text [begin, end), which holds no NUL.
    void convert(const char *begin, const char *end, std::string &out) const
    {
        // The characters no phrase begins at make one segment, as OpenCC's
        // segmentation leaves them.
        const char *unmatched = begin;
        for (const char *at = begin; at < end;) {
            const opencc::Optional<const opencc::DictEntry *> phrase = phrases->MatchPrefix(at, std::size_t(end - at));
            if (phrase.IsNull()) {
                at += opencc::UTF8Util::NextCharLength(at);
                continue;
            }
            convertSegment(unmatched, at, out);
            out += phrase.Get()->GetDefault();
            at += phrase.Get()->KeyLength();
            unmatched = at;
        }
        convertSegment(unmatched, end, out);
    }

    void convertSegment(const char *begin, const char *end, std::string &out) const
    {
        for (const char *at = begin; at < end;) {
            // No phrase begins inside the segment: its characters are all
            // the phrase table's misses, so only the characters' is asked.
            const opencc::Optional<const opencc::DictEntry *> entry = characters->MatchPrefix(at, std::size_t(end - at));
            if (entry.IsNull()) {
                const std::size_t length = opencc::UTF8Util::NextCharLength(at);
                out.append(at, length);
                at += length;
            } else {
                out += entry.Get()->GetDefault();
                at += entry.Get()->KeyLength();
            }
        }
    }
};

ScriptConverter::ScriptConverter(Script script, Tables tables)
{
    if (script == Script::Original)
        return;
    try {
        m_chain = std::make_unique<Chain>(Chain::build(script, tables));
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
    std::string result;
    result.reserve(std::size_t(utf8.size()));
    for (qsizetype start = 0;;) {
        const qsizetype nul = utf8.indexOf('\0', start);
        const qsizetype end = nul < 0 ? utf8.size() : nul;
        m_chain->convert(utf8.constData() + start, utf8.constData() + end, result);
        if (nul < 0)
            break;
        result += '\0';
        start = nul + 1;
    }
    return QString::fromUtf8(result.data(), qsizetype(result.size()));
}
