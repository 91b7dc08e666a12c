/*
 * Checks how a poem's form and tune are worked out, how the forms kept in the catalogue follow
 * each write, and how fame orders poems. The first test calls the classifier directly on real
 * poems; the others each install a small catalogue of their own, write through the store or past
 * it, and look at the forms table, its log and the search results. The installed catalogue is what
 * the store's calls act on, so install comes before the first store call and uninstall ends the
 * test. Forms may come from the table or be worked out from the rows, and the search must give the
 * same answer either way.
 */
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/cataloguewriter.h"
#include "store/poemforms.h"
#include "store/searchindex.h"
#include "support/testcatalogue.h"

#include <QTest>

#include <algorithm>
#include <ranges>

// A poem's form from its lines, its collection and its title, on real poems
// of the corpus; the forms the catalogue keeps, through every write; fame.
Q_DECLARE_METATYPE(PoemForm)
Q_DECLARE_METATYPE(PoemForms::Genre)

namespace {

qint64 scalar(sqlite::Database &db, const QString &sql)
{
    auto statement = db.prepare(sql);
    return statement.step() ? statement.integer(0) : 0;
}

// Gives 0 when the poem has no row in poem_forms, so the comparisons below use it only for poems
// that are expected to have one.
qint64 keptForm(sqlite::Database &db, CatalogueId poem)
{
    return scalar(db, QStringLiteral("SELECT form FROM poem_forms WHERE poem = %1").arg(poem));
}

} // namespace

class TestPoemForms : public QObject
{
    Q_OBJECT

private slots:
    void classifies_data();
    void classifies();
    void keepsFormsThroughWrites();
    void formsAnOlderCatalogue();
    void ordersByFame();
};

// Each row is named after the form or the case it shows. In the regular forms the characters
// between punctuation marks make a line, so it is the number and the length of those lines that a
// row's text sets.
void TestPoemForms::classifies_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<PoemForms::Genre>("genre");
    QTest::addColumn<PoemForm>("form");
    QTest::addColumn<QString>("tune");
    using G = PoemForms::Genre;
    // Four lines of five characters. The line break falls after the second line and the commas
    // fall between the others, so both must separate lines.
    QTest::newRow("五言绝句") << QStringLiteral("静夜思")
                              << QStringLiteral("床前明月光，疑是地上霜。\r\n举头望明月，低头思故乡。") << G::Shi
                              << PoemForm::WuJue << QString();
    // The bracketed variant reading is not part of the poem. Counted in, it would spoil the four
    // lines of five; left out, they remain.
    QTest::newRow("五言绝句, a note in the text")
        << QStringLiteral("八阵图") << QStringLiteral("功盖三分国，名成八阵图。（名成 一作：名高）\r\n江流石不转，遗恨失吞吴。")
        << G::Shi << PoemForm::WuJue << QString();
    QTest::newRow("七言绝句, a note in the title")
        << QStringLiteral("凉州词（一作出塞）")
        << QStringLiteral("黄河远上白云间，一片孤城万仞山。\r\n羌笛何须怨杨柳，春风不度玉门关。") << G::Shi << PoemForm::QiJue
        << QString();
    // The dot in the title looks like a tune and its topic and the collection is unknown, but four
    // even lines of seven decide for the regular form. The row of no known collection further down
    // has the same kind of title with uneven lines and goes the other way.
    QTest::newRow("七言绝句 titled with a ·")
        << QStringLiteral("出塞·秦时明月汉时关")
        << QStringLiteral("秦时明月汉时关，万里长征人未还。\r\n但使龙城飞将在，不教胡马度阴山。") << G::Unknown << PoemForm::QiJue
        << QString();
    // Eight lines of five, written without line breaks, so punctuation alone has to separate them.
    // The next row is the same with lines of seven.
    QTest::newRow("五言律诗")
        << QStringLiteral("春望")
        << QStringLiteral("国破山河在，城春草木深。感时花溅泪，恨别鸟惊心。烽火连三月，家书抵万金。白头搔更短，浑欲不胜簪。")
        << G::Shi << PoemForm::WuLv << QString();
    QTest::newRow("七言律诗") << QStringLiteral("登高")
                              << QStringLiteral("风急天高猿啸哀，渚清沙白鸟飞回。无边落木萧萧下，不尽长江滚滚来。"
                                                "万里悲秋常作客，百年多病独登台。艰难苦恨繁霜鬓，潦倒新停浊酒杯。")
                              << G::Shi << PoemForm::QiLv << QString();
    // Twelve lines of five: even like the regulated poem of eight lines, but longer, which puts it
    // in a form of its own.
    QTest::newRow("排律") << QStringLiteral("初夏")
                          << QStringLiteral("一朝春夏改，隔夜鸟花迁。阴阳深浅叶，晓夕重轻烟。哢莺犹响殿，横丝正网天。"
                                            "佩高兰影接，绶细草纹连。碧鳞惊棹侧，玄燕舞檐前。何必汾阳处，始复有山泉。")
                          << G::Shi << PoemForm::PaiLv << QString();
    // The lines have 5, 5, 6, 5 and 6 characters, so no regular form fits. Two of them end at a
    // line break without punctuation, and the title's dot gives no tune because the collection is
    // a 诗 one.
    QTest::newRow("古体") << QStringLiteral("九歌·礼魂")
                          << QStringLiteral("成礼兮会鼓，\r\n传芭兮代舞\r\n姱女倡兮容与\r\n春兰兮秋菊，\r\n长无绝兮终古。")
                          << G::Shi << PoemForm::GuTi << QString();
    QTest::newRow("词 调名·题") << QStringLiteral("菩萨蛮·花明月暗笼轻雾")
                                << QStringLiteral("花明月暗笼轻雾，今宵好向郎边去。\r\n铲袜步香阶，手提金缕鞋。") << G::Ci
                                << PoemForm::Ci << QStringLiteral("菩萨蛮");
    // The tune ends at the space, and the number of the poem in its set is dropped. The row after
    // this one has such a count in front instead, and the tune is found between it and the dot.
    QTest::newRow("词 调名 其二") << QStringLiteral("浣溪沙 其二") << QStringLiteral("转烛飘蓬一梦归，欲寻陈迹怅人非。") << G::Ci
                                  << PoemForm::Ci << QStringLiteral("浣溪沙");
    QTest::newRow("词 六首 调名·题") << QStringLiteral("六首 菩萨蛮·陇云暗合秋天白")
                                     << QStringLiteral("陇云暗合秋天白，俯窗独坐窥烟陌。") << G::Ci << PoemForm::Ci
                                     << QStringLiteral("菩萨蛮");
    // The dot here is another character than in the rows above, so the classifier has to accept
    // both as the end of the tune.
    QTest::newRow("词 the corpus's ・") << QStringLiteral("木兰花・玉楼春")
                                        << QStringLiteral("秋千院落重帘暮。\r\n彩笔闲来题绣户。") << G::Ci << PoemForm::Ci
                                        << QStringLiteral("木兰花");
    // Nothing is known of the source, and the lines have 4, 6, 3, 3 and 3 characters. Uneven lines
    // together with a title of tune and topic make it a 词 all the same.
    QTest::newRow("词 of no known collection")
        << QStringLiteral("酒泉子·日映纱窗") << QStringLiteral("日映纱窗，金鸭小屏山碧。\r\n故乡春，烟霭隔，背兰釭。")
        << G::Unknown << PoemForm::Ci << QStringLiteral("酒泉子");
    // The title has the shape of a tune and topic, yet no tune is returned: only poems classed as
    // 词 have one in these rows.
    QTest::newRow("曲") << QStringLiteral("天净沙·秋思") << QStringLiteral("枯藤老树昏鸦，小桥流水人家，古道西风瘦马。") << G::Qu
                        << PoemForm::Qu << QString();
    // Without lines there is nothing to judge by, so the form stays Any even though the collection
    // is known.
    QTest::newRow("no text") << QStringLiteral("无题") << QString() << G::Shi << PoemForm::Any << QString();
}

void TestPoemForms::classifies()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(PoemForms::Genre, genre);
    QFETCH(PoemForm, form);
    QFETCH(QString, tune);
    const PoemForms::Shape shape = PoemForms::classify(title, text, genre);
    QCOMPARE(int(shape.form), int(form));
    QCOMPARE(shape.tune, tune);
}

void TestPoemForms::keepsFormsThroughWrites()
{
    TestCatalogue cat;
    cat.install();
    sqlite::Database &db = cat.db();
    QVERIFY(PoemForms::isCurrent(db));
    const CatalogueId era = CatalogueStore::addEra(QStringLiteral("唐"));
    const CatalogueId author = CatalogueStore::addAuthor(era, QStringLiteral("李白"), {});
    // Four lines of five. The update below puts four lines of seven under the same id, so a form
    // left over from before the write would show.
    const CatalogueId poem = CatalogueStore::addPoem(
        author, QStringLiteral("静夜思"), QStringLiteral("床前明月光，疑是地上霜。举头望明月，低头思故乡。"), {});
    QCOMPARE(keptForm(db, poem), qint64(PoemForm::WuJue));
    QVERIFY(CatalogueStore::updatePoem(
        poem, QStringLiteral("静夜思"), QStringLiteral("朝辞白帝彩云间，千里江陵一日还。两岸猿声啼不住，轻舟已过万重山。"), {}));
    QCOMPARE(keptForm(db, poem), qint64(PoemForm::QiJue));
    QVERIFY(CatalogueStore::deletePoem(poem));
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM poem_forms")), 0);
    // The deleted poem comes back under its old id and with the form of its last text, not the one
    // it was first added with.
    QCOMPARE(CatalogueStore::undoLastDelete().outcome, CatalogueStore::UndoneDelete::Done);
    QCOMPARE(keptForm(db, poem), qint64(PoemForm::QiJue));
    CatalogueStore::deleteAuthor(author);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM poem_forms")), 0);
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM poem_forms_log")), 0);

    // Another program's poem is in the log until the next write of the
    // program, and found by its form meanwhile.
    db.execute(QStringLiteral(
        "INSERT INTO shici (zzid, Title, Text) VALUES ('1', '外来', '国破山河在，城春草木深。感时花溅泪，恨别鸟惊心。"
        "烽火连三月，家书抵万金。白头搔更短，浑欲不胜簪。')"));
    // Read straight after the insert, because any later insert on this connection would change it.
    const CatalogueId other = db.lastInsertRowId();
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM poem_forms_log")), 1);
    // Empty members set no condition, so the form alone selects. The poem has eight lines of five,
    // and its form is not in the table yet.
    const QList<CatalogueId> found = CatalogueStore::findPoems({{}, FilterField::All, {}, {}, PoemForm::WuLv, {}, {}});
    QVERIFY(std::ranges::equal(found, QList<CatalogueId> {other}));
    // Neither write touches the poem in the log. They show that any write of the program may bring
    // the forms up to date, not only one to that poem.
    CatalogueStore::addEra(QStringLiteral("宋"));
    CatalogueStore::addAuthor(era, QStringLiteral("杜甫"), {});
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM poem_forms_log")), 0);
    QCOMPARE(keptForm(db, other), qint64(PoemForm::WuLv));

    // The search index built anew (as a long log makes a write do) leaves
    // the forms as they are, and current through the store's upkeep.
    PoemForms::keepCurrentThrough(db, [&db] { SearchIndex::build(db); });
    QVERIFY(SearchIndex::isCurrent(db));
    QVERIFY(PoemForms::isCurrent(db));
    // The same build as above, but called outside keepCurrentThrough, which leaves the forms
    // marked as not current. Code that rebuilds the search index must therefore go through that
    // wrapper.
    SearchIndex::build(db);
    QVERIFY(!PoemForms::isCurrent(db));
    cat.uninstall();
}

void TestPoemForms::formsAnOlderCatalogue()
{
    TestCatalogue cat;
    const QString era = cat.addEra(QStringLiteral("宋"));
    const QString author = cat.addAuthor(QStringLiteral("苏轼"), era);
    cat.addPoem(author, QStringLiteral("念奴娇·赤壁怀古"),
        QStringLiteral("大江东去，浪淘尽，千古风流人物。故垒西边，人道是，三国周郎赤壁。"));
    // A catalogue of an earlier version: none of the tables, nor the index.
    sqlite::Database &db = cat.db();
    // The triggers hang on the poems' table and are not dropped along with the tables they write
    // to. Left behind, they would make later writes to poems fail for want of those tables.
    db.execute(QStringLiteral("DROP TRIGGER poem_forms_insert; DROP TRIGGER poem_forms_update; DROP TRIGGER poem_forms_delete;"));
    for (const char *table : {"poem_source", "poem_fame", "poem_forms", "poem_forms_log"})
        db.execute(QStringLiteral("DROP TABLE %1").arg(QString::fromLatin1(table)));
    QVERIFY(!PoemForms::isCurrent(db));
    cat.install();
    // Read as it is, forms worked out from the rows.
    QCOMPARE(CatalogueStore::findPoems({{}, FilterField::All, {}, {}, PoemForm::Ci, QStringLiteral("念奴娇"), {}}).size(), 1);
    QVERIFY(std::ranges::equal(CatalogueStore::tunes(), QStringList {QStringLiteral("念奴娇")}));
    PoemForms::prepare(db);
    QVERIFY(PoemForms::isCurrent(db));
    // The number is written out instead of taken from the enum, so this line also fails if the
    // value kept in existing catalogues should change.
    QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM poem_forms WHERE form = 7")), 1);
    QCOMPARE(CatalogueStore::findPoems({{}, FilterField::All, {}, {}, PoemForm::Ci, QStringLiteral("念奴娇"), {}}).size(), 1);
    cat.uninstall();
}

void TestPoemForms::ordersByFame()
{
    TestCatalogue cat;
    cat.install();
    sqlite::Database &db = cat.db();
    const CatalogueId era = CatalogueStore::addEra(QStringLiteral("唐"));
    const CatalogueId author = CatalogueStore::addAuthor(era, QStringLiteral("李白"), {});
    // The three poems are added in an order that is neither that of their fame nor its reverse, so
    // neither result below can come about by accident.
    const CatalogueId obscure
        = CatalogueStore::addPoem(author, QStringLiteral("出妓金陵子呈卢六四首 一"), QStringLiteral("安石东山三十春"), {});
    const CatalogueId unknown = CatalogueStore::addPoem(author, QStringLiteral("无名"), QStringLiteral("月"), {});
    const CatalogueId famous = CatalogueStore::addPoem(author, QStringLiteral("静夜思"), QStringLiteral("床前明月光"), {});
    {
        sqlite::Transaction transaction(db);
        CatalogueWriter writer(db);
        writer.addFame(QString::number(obscure), 2.15);
        writer.addFame(QString::number(famous), 5.51);
        transaction.commit();
    }
    PoemFilter filter {{}, FilterField::All, {}, QStringLiteral("李白"), PoemForm::Any, {}, FilterOrder::Fame};
    // 5.51 comes before 2.15, and the poem without any fame comes last. In catalogue order the
    // same three stand as they were added.
    QVERIFY(std::ranges::equal(CatalogueStore::findPoems(filter), QList<CatalogueId> {famous, obscure, unknown}));
    filter.order = FilterOrder::Catalogue;
    QVERIFY(std::ranges::equal(CatalogueStore::findPoems(filter), QList<CatalogueId> {obscure, unknown, famous}));

    // Well-known only: the places are those of the fame's order.
    const auto at = [](qint64 place) { return [place](qint64, qint64) { return place; }; };
    QCOMPARE(CatalogueStore::randomPoem(at(0), 1), famous);
    // Place 5 lies outside a choice of one, and the result must still be a poem within the limit,
    // here the only one.
    QCOMPARE(CatalogueStore::randomPoem(at(5), 1), famous);
    // Ten are allowed but only two poems have a fame. Place 1 counts from zero and so means the
    // second of them.
    QCOMPARE(CatalogueStore::randomPoem(at(1), 10), obscure);
    cat.uninstall();
}

QTEST_GUILESS_MAIN(TestPoemForms)
#include "tst_poemforms.moc"
