#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace CodePage936 {

namespace {

// Opening a converter costs many times what converting a poem does, and the
// text export converts every poem of the catalogue: each thread keeps one
// of each, reset before every use so nothing carries over between texts.
QStringEncoder &encoder(const char *name)
{
    thread_local QStringEncoder gbk("GBK");
    thread_local QStringEncoder gb18030("GB18030");
    QStringEncoder &chosen = qstrcmp(name, "GBK") == 0 ? gbk : gb18030;
    chosen.resetState();
    return chosen;
}

QStringDecoder &decoder()
{
    thread_local QStringDecoder gbk("GBK");
    gbk.resetState();
    return gbk;
}

} // namespace

QByteArray fromUnicode(const QString &text)
{
    return encoder("GBK").encode(text);
}

QString toUnicode(const QByteArray &bytes)
{
    return decoder().decode(bytes);
}

QByteArray fromUnicodeKeepingAll(const QString &text)
{
    QByteArray bytes = fromUnicode(text);
    if (toUnicode(bytes) == text)
        return bytes;

    // Character by character: what the code page holds goes in as it gives
    // it (GB18030 differs in a few places, the euro sign among them), the
    // rest in GB18030. ASCII and the unified ideographs up to U+9FA5 are
    // the same in both and are taken a run at a time.
    const auto common = [](QChar c) { return c.unicode() < 0x80 || (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5); };
    bytes.clear();
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && common(text.at(end)))
            ++end;
        if (end > at) {
            bytes += fromUnicode(text.sliced(at, end - at));
            at = end;
            continue;
        }
        const bool pair = text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate();
        const QString character = text.mid(at, pair ? 2 : 1);
        const QByteArray own = fromUnicode(character);
        bytes += toUnicode(own) == character ? own : QByteArray(encoder("GB18030").encode(character));
        at += character.size();
    }
    return bytes;
}

} // namespace CodePage936
