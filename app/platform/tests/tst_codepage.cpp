#include "platform/codepage.h"

#include <QTest>

// The bytes the save command writes, compared byte by byte with what code
// page 936 and GB18030 give.
class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void keepsEveryCharacter_data();
    void keepsEveryCharacter();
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

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
