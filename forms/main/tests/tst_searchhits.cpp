#include "main/searchhits.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Where a search's text is marked in a shown text: as LIKE reads the text
// between its "%", each literal run of it wherever it occurs.
class TestSearchHits : public QObject
{
    Q_OBJECT

private slots:
    void find_data();
    void find();
};

// Ranges written as "start+length", for a readable table.
using Ranges = QStringList;

void TestSearchHits::find_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("search");
    QTest::addColumn<Ranges>("ranges");

    QTest::newRow("one hit") << u"床前明月光"_s << u"明月"_s << Ranges {u"2+2"_s};
    QTest::newRow("every hit") << u"明月几时有\n把酒问青天明月"_s << u"明月"_s << Ranges {u"0+2"_s, u"11+2"_s};
    QTest::newRow("none") << u"床前明月光"_s << u"春风"_s << Ranges {};
    QTest::newRow("not across a line") << u"明\n月"_s << u"明月"_s << Ranges {};
    QTest::newRow("overlapping hits merge") << u"啊啊啊"_s << u"啊啊"_s << Ranges {u"0+3"_s};
    QTest::newRow("percent: each run") << u"春风又绿江南岸"_s << u"春%江"_s << Ranges {u"0+1"_s, u"4+1"_s};
    QTest::newRow("underscore: each run") << u"春风又绿江南岸"_s << u"风_绿"_s << Ranges {u"1+1"_s, u"3+1"_s};
    QTest::newRow("touching runs merge") << u"春风又绿"_s << u"春风%又绿"_s << Ranges {u"0+4"_s};
    QTest::newRow("wildcards alone mark nothing") << u"春风"_s << u"%__%"_s << Ranges {};
    QTest::newRow("ASCII letters in any case") << u"Li Bai, LI BAI"_s << u"li bai"_s << Ranges {u"0+6"_s, u"8+6"_s};
    // LIKE folds A to Z only: not the full-width letters nor the accented ones.
    QTest::newRow("only ASCII folds") << u"ＡÉａé"_s << u"ａé"_s << Ranges {u"2+2"_s};
    QTest::newRow("beyond the basic plane") << u"𠀀𠀁𠀀"_s << u"𠀀"_s << Ranges {u"0+2"_s, u"4+2"_s};
    QTest::newRow("empty text") << QString() << u"月"_s << Ranges {};
}

void TestSearchHits::find()
{
    QFETCH(QString, shown);
    QFETCH(QString, search);
    QFETCH(Ranges, ranges);

    Ranges found;
    for (const SearchHits::Range &range : SearchHits::find(shown, search))
        found << QStringLiteral("%1+%2").arg(range.start).arg(range.length);
    QCOMPARE(found, ranges);
}

QTEST_APPLESS_MAIN(TestSearchHits)
#include "tst_searchhits.moc"
