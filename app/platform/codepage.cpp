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

QByteArray fromUnicodeKeepingAll(const QString &text)
{
    QByteArray bytes = fromUnicode(text);
    if (toUnicode(bytes) == text)
        return bytes;

    // Character by character: what the code page holds goes in as it gives
    // it (GB18030 differs in a few places, the euro sign among them), the
    // rest in GB18030.
    bytes.clear();
    QStringEncoder gb18030("GB18030");
    for (qsizetype at = 0; at < text.size();) {
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
        const QString character = text.mid(at, pair ? 2 : 1);
        const QByteArray own = fromUnicode(character);
        bytes += toUnicode(own) == character ? own : QByteArray(gb18030.encode(character));
        at += character.size();
    }
    return bytes;
}

} // namespace CodePage936
