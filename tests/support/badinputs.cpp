/*
 * Builds one shared list of awkward texts and works out what each should read back as. The list is
 * made on the first call of all and then reused; addTestRows turns it into rows for a Qt Test data
 * function. stored gives the expected text for a single-line value, and storedMultiLine starts
 * from that result and then settles the line breaks.
 */
#include "support/badinputs.h"

#include <QTest>

namespace BadInputs {

namespace {

QString megabyte()
{
    // 1 MiB of UTF-8: lines of Chinese text with their breaks.
    const QString line = QStringLiteral("床前明月光，疑是地上霜。举头望明月，低头思故乡。\r\n");
    const qsizetype lineBytes = line.toUtf8().size();
    QString text;
    text.reserve((1 << 20) / 3 + line.size());
    // A line is 24 characters of three bytes plus CR LF, 74 bytes, so 14169 whole lines fit and
    // take 1048506 bytes.
    for (qsizetype bytes = 0; bytes + lineBytes <= (1 << 20); bytes += lineBytes)
        text += line;
    // One-byte letters fill the 70 bytes left, so the text ends on exactly 1048576 bytes without
    // splitting a character.
    while (text.toUtf8().size() < (1 << 20))
        text += QLatin1Char('x');
    return text;
}

} // namespace

const QList<BadInput> &all()
{
    static const QList<BadInput> inputs = {
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("only spaces"), QStringLiteral("   ")},
        {QStringLiteral("ideographic spaces and tabs"), QStringLiteral("\u3000\t\u3000\t")},
        {QStringLiteral("spaces around a word"), QStringLiteral(" \u3000静夜思\t ")},
        {QStringLiteral("apostrophe"), QStringLiteral("李白's")},
        {QStringLiteral("quotes"), QStringLiteral("\"静夜思\" '床前' “明月” ‘光’")},
        {QStringLiteral("SQL in quotes"), QStringLiteral("'); DROP TABLE shici; --")},
        {QStringLiteral("percent"), QStringLiteral("%")},
        {QStringLiteral("underscore"), QStringLiteral("_")},
        {QStringLiteral("wildcards among text"), QStringLiteral("明%光_")},
        {QStringLiteral("backslashes"), QStringLiteral("\\ \\\\ \\% \\_ \\'")},
        {QStringLiteral("NUL inside"), QStringLiteral("前") + QChar(0) + QStringLiteral("后")},
        {QStringLiteral("NUL alone"), QString(QChar(0))},
        {QStringLiteral("control characters"), QStringLiteral("\x01\x07\x08\x1b[31m\x7f\u0085\u009f")},
        {QStringLiteral("line breaks of every kind"), QStringLiteral("一\r\n二\n三\r四\u2028五\u2029六")},
        {QStringLiteral("lone high surrogate"), QStringLiteral("月") + QChar(0xD800) + QStringLiteral("光")},
        {QStringLiteral("lone low surrogate"), QString(QChar(0xDC00))},
        {QStringLiteral("surrogates reversed"), QString(QChar(0xDC00)) + QChar(0xD800)},
        {QStringLiteral("right-to-left marks"), QStringLiteral("\u200F诗\u202E词\u202C\u200E\u061C")},
        {QStringLiteral("outside the BMP"), QStringLiteral("𠀀𪚥😀")},
        {QStringLiteral("no-break space, BOM, replacement"), QStringLiteral("\u00A0\uFEFF\uFFFD")},
        {QStringLiteral("noncharacters"), QStringLiteral("\uFFFE\uFFFF\U0010FFFF")},
        {QStringLiteral("a megabyte"), megabyte()},
    };
    return inputs;
}

QString stored(const QString &typed)
{
    QString text = typed;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A proper pair is kept by stepping over its low half too; otherwise the next round would
        // take that half for a lone one. Reversed halves, DC00 then D800, form no pair, so each
        // becomes U+FFFD.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

QString storedMultiLine(const QString &typed)
{
    QString text = stored(typed);
    // CR LF has to shrink to one LF before lone CRs are replaced, or it would count as two breaks.
    // Only when LF is the sole break left is each widened to CR LF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar c : {QChar(u'\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)})
        text.replace(c, QLatin1Char('\n'));
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void addTestRows()
{
    // Qt Test needs the column to exist before a row is filled.
    QTest::addColumn<QString>("typed");
    for (const BadInput &input : all())
        QTest::newRow(qPrintable(input.name)) << input.text;
}

} // namespace BadInputs
