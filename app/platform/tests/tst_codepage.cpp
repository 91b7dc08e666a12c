#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

// The bytes the save command writes, compared byte by byte with what code
// page 936 and GB18030 give.
class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void keepsEveryCharacter_data();
    void keepsEveryCharacter();
    void everyCharacterAsItsOwnText();
};

void TestCodePage::keepsEveryCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("code page only") << QStringLiteral("静夜思\r\nab") << QByteArray("\xBE\xB2\xD2\xB9\xCB\xBC\r\nab");
    // The euro sign is one byte in code page 936 and two in GB18030.
    QTest::newRow("euro as the code page has it") << QStringLiteral("€") << QByteArray("\x80");
    QTest::newRow("outside the code page") << QStringLiteral("思𠮷㐀€")
                                           << QByteArray("\xCB\xBC"
                                                         "\x95\x34\xB2\x35"
                                                         "\x81\x39\xEE\x39"
                                                         "\x80");
    QTest::newRow("empty") << QString() << QByteArray();
}

void TestCodePage::keepsEveryCharacter()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(CodePage936::fromUnicodeKeepingAll(text), bytes);
}

// A text of every character of the basic plane and some beyond it gives
// the bytes each character gives on its own: taking the common characters
// a run at a time changes nothing.
void TestCodePage::everyCharacterAsItsOwnText()
{
    QString text;
    for (char32_t c = 1; c <= 0xFFFF; ++c) {
        if (!QChar::isSurrogate(c))
            text += QChar(c);
    }
    for (const char32_t c : {U'\U00020BB7', U'\U0002A6D6', U'\U0001F600'})
        text += QString::fromUcs4(&c, 1);
    QStringEncoder gbk("GBK");
    QStringDecoder back("GBK");
    QStringEncoder gb18030("GB18030");
    QByteArray expected;
    for (qsizetype at = 0; at < text.size();) {
        const QString character = text.mid(at, text.at(at).isHighSurrogate() ? 2 : 1);
        const QByteArray own = gbk.encode(character);
        expected += QString(back.decode(own)) == character ? own : QByteArray(gb18030.encode(character));
        at += character.size();
    }
    QCOMPARE(CodePage936::fromUnicodeKeepingAll(text), expected);
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
