/*
 * Converts text with one converter, built for the first text that is not empty and then kept. Once
 * building it has failed, later calls return their text at once and do not load the tables again.
 */
#include "store/simplifier.h"

#include "store/scriptconverter.h"

#include <QDebug>

#include <memory>

namespace Simplifier {

QString toSimplified(const QString &text)
{
    static std::unique_ptr<ScriptConverter> converter;
    static bool failed = false;
    if (text.isEmpty() || failed)
        return text;
    if (!converter) {
        try {
            converter = std::make_unique<ScriptConverter>(ScriptConverter::Script::Simplified);
        } catch (const ScriptConverter::LoadError &error) {
            // Searching as typed still finds what is written as typed.
            qWarning().noquote() << QString::fromLocal8Bit(error.what());
            failed = true;
            return text;
        }
    }
    return converter->convert(text);
}

} // namespace Simplifier
