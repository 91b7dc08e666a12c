#include "store/simplifier.h"

#include <QDebug>

#include <exception>
#include <memory>
#include <opencc/SimpleConverter.hpp>

namespace Simplifier {

QString toSimplified(const QString &text)
{
    static std::unique_ptr<opencc::SimpleConverter> converter;
    static bool failed = false;
    if (text.isEmpty() || text.contains(QChar(0)) || failed)
        return text;
    if (!converter) {
        try {
            converter = std::make_unique<opencc::SimpleConverter>(YMX_OPENCC_DATA "/t2s.json");
        } catch (const std::exception &error) {
            // Searching as typed still finds what is written as typed.
            qWarning().noquote()
                << QStringLiteral("cannot load OpenCC's t2s tables: %1").arg(QString::fromLocal8Bit(error.what()));
            failed = true;
            return text;
        }
    }
    return QString::fromStdString(converter->Convert(text.toStdString()));
}

} // namespace Simplifier
