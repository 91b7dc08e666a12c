/*
 * Holds OpenCC behind a single convert(): the constructor loads it once for simplified output, and
 * an empty m_opencc afterwards is what makes convert() hand text back unchanged.
 */
#include "scriptconverter.h"

#include "importerror.h"

#include <opencc/SimpleConverter.hpp>

#include <exception>

ScriptConverter::ScriptConverter(Script script)
{
    if (script == Script::Original)
        return;
    try {
        // OpenCC finds its own configuration in its data folder.
        m_opencc = std::make_unique<opencc::SimpleConverter>("t2s.json");
    } catch (const std::exception &error) {
        throw ImportError(QStringLiteral("cannot load OpenCC's traditional-to-simplified tables (t2s.json): %1")
                              .arg(QString::fromLocal8Bit(error.what())));
    }
}

ScriptConverter::~ScriptConverter() = default;

QString ScriptConverter::convert(const QString &text) const
{
    if (!m_opencc || text.isEmpty())
        return text;
    // OpenCC works on UTF-8 and QString on UTF-16, so the text is encoded and decoded around the
    // call.
    const QByteArray utf8 = text.toUtf8();
    const std::string converted = m_opencc->Convert(utf8.constData(), size_t(utf8.size()));
    return QString::fromUtf8(converted.data(), qsizetype(converted.size()));
}
