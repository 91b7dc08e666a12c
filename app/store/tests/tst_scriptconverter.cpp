#include "store/scriptconverter.h"
#include "store/simplifier.h"

#include <QTest>

#include <opencc/SimpleConverter.hpp>

using namespace Qt::StringLiterals;

// The importer converts with OpenCC's t2s tables rebuilt for speed, the
// search with the tables as shipped; both must give what OpenCC's own t2s
// converter gives, or a search would miss what the importer wrote.
class TestScriptConverter : public QObject
{
    Q_OBJECT

private slots:
    void simplified_data();
    void simplified();
    void traditional_data();
    void traditional();
    void originalScriptIsUntouched();
    void textAfterANulIsKept();
};

void TestScriptConverter::simplified_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("characters") << u"靜夜思"_s << u"静夜思"_s;
    QTest::newRow("already simplified") << u"床前明月光，疑是地上霜。"_s << u"床前明月光，疑是地上霜。"_s;
    // 乾 stays in 乾坤 but is 干 in 乾燥: only the phrase table tells.
    QTest::newRow("phrase keeps a character") << u"乾坤"_s << u"乾坤"_s;
    QTest::newRow("phrase changes a character") << u"乾燥"_s << u"干燥"_s;
    QTest::newRow("phrase inside a line") << u"天氣乾燥，頭髮亂。"_s << u"天气干燥，头发乱。"_s;
    QTest::newRow("line breaks kept") << u"國破山河在，\r\n城春草木深。"_s << u"国破山河在，\r\n城春草木深。"_s;
    QTest::newRow("latin and digits") << u"Tang 618-907 年"_s << u"Tang 618-907 年"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("outside the BMP") << u"𠀀後來"_s << u"𠀀后来"_s;
}

void TestScriptConverter::simplified()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const opencc::SimpleConverter reference("t2s.json");
    for (const auto tables : {ScriptConverter::Tables::AsShipped, ScriptConverter::Tables::RebuiltForSpeed}) {
        const ScriptConverter converter(ScriptConverter::Script::Simplified, tables);
        QCOMPARE(converter.convert(text), expected);
        QCOMPARE(converter.convert(text), QString::fromStdString(reference.Convert(text.toStdString())));
    }
}

// The reading window shows a poem kept in simplified characters in
// traditional ones with OpenCC's s2t tables.
void TestScriptConverter::traditional_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("characters") << u"静夜思"_s << u"靜夜思"_s;
    QTest::newRow("already traditional") << u"國破山河在，城春草木深。"_s << u"國破山河在，城春草木深。"_s;
    // 干 is 乾 in 干燥 but 幹 in 干部: only the phrase table tells.
    QTest::newRow("phrase picks a character") << u"天气干燥"_s << u"天氣乾燥"_s;
    QTest::newRow("line breaks kept") << u"国破山河在，\r\n城春草木深。"_s << u"國破山河在，\r\n城春草木深。"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("outside the BMP") << u"𠀀后来"_s << u"𠀀後來"_s;
}

void TestScriptConverter::traditional()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const opencc::SimpleConverter reference("s2t.json");
    for (const auto tables : {ScriptConverter::Tables::AsShipped, ScriptConverter::Tables::RebuiltForSpeed}) {
        const ScriptConverter converter(ScriptConverter::Script::Traditional, tables);
        QCOMPARE(converter.convert(text), expected);
        QCOMPARE(converter.convert(text), QString::fromStdString(reference.Convert(text.toStdString())));
    }
}

void TestScriptConverter::originalScriptIsUntouched()
{
    const ScriptConverter converter(ScriptConverter::Script::Original);
    QCOMPARE(converter.convert(u"天氣乾燥，頭髮亂。"_s), u"天氣乾燥，頭髮亂。"_s);
}

void TestScriptConverter::textAfterANulIsKept()
{
    // OpenCC alone stops at the NUL; the importer refuses such text, but the
    // converter itself loses nothing either, and a search text converts the
    // same way as what the importer writes.
    const ScriptConverter converter(ScriptConverter::Script::Simplified);
    const QString text = u"後來"_s + QChar(0) + u"國破"_s + QChar(0);
    QCOMPARE(converter.convert(text), u"后来"_s + QChar(0) + u"国破"_s + QChar(0));
    QCOMPARE(Simplifier::toSimplified(text), converter.convert(text));
}

QTEST_GUILESS_MAIN(TestScriptConverter)
#include "tst_scriptconverter.moc"
