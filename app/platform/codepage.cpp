#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace CodePage936 {

QByteArray fromUnicode(const QString &text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString toUnicode(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

} // namespace CodePage936
