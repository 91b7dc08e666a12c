/*
 * Checks the catalogue's advanced search by running each filter through the store and through a
 * plain reference query, and failing at the first one whose ids or order differ. Setup fills one
 * temporary catalogue, records sources and fame, and opens two connections to it:
 * CatalogueConnection for the store, and m_db for the reference and for writes that play another
 * program. The data rows of the main test run in order on that same catalogue and their writes
 * pile up, so "undo" needs the author deletion just before it. The later tests hold name
 * completion, the tune list and the rows read for found ids to queries on whatever catalogue those
 * writes left.
 */
#include "findreference.h"
#include "fixturecatalogue.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/cataloguewriter.h"
#include "store/poemforms.h"
#include "store/searchindex.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <ranges>

// The advanced search on real poems against the plain query, after every
// kind of write the program makes and after another program's.
namespace {

// Each field a filter can search is compared, All included, so a new FilterField value has to be
// added here to be covered.
constexpr FilterField kFields[]
    = {FilterField::Title, FilterField::Text, FilterField::Author, FilterField::Notes, FilterField::All};

// A query that returns no row gives 0, so a check against 0 cannot tell an absent row from a
// stored or counted zero.
qint64 scalar(sqlite::Database &db, const QString &sql)
{
    auto statement = db.prepare(sql);
    return statement.step() ? statement.integer(0) : 0;
}

// The fixture's poems as the import records them: the 五代 and 宋 poems come
// from the 词 collections, the rest from the 诗 ones; every third poem has a
// fame, some of them equal.
void recordSources(const QString &path)
{
    auto db = Catalogue::open(path);
    sqlite::Transaction transaction(*db);
    CatalogueWriter writer(*db);
    // These are inner joins, so a poem whose author or era row is missing gets neither a source
    // nor a fame. The era name n.niandai is what decides the genre below.
    auto poems = db->prepare(QStringLiteral("SELECT s.id, n.niandai FROM shici s JOIN zuozhe z ON z.id = s.zzid"
                                            " JOIN niandai n ON n.id = z.niandaiid ORDER BY s.rowid"));
    while (poems.step()) {
        const qint64 id = poems.integer(0);
        const bool ci = poems.text(1) == QStringLiteral("五代") || poems.text(1) == QStringLiteral("宋");
        writer.addSource(QString::number(id), QStringLiteral("fixture"), int(ci ? PoemForms::Genre::Ci : PoemForms::Genre::Shi));
        // The fame is the remainder by 7: poems 3 and 24 both get 3, poem 21 gets 0 and poem 4
        // gets none. Ordering by fame therefore meets ties, a fame of zero and poems without any.
        if (id % 3 == 0)
            writer.addFame(QString::number(id), double(id % 7));
    }
    poems.reset();
    SearchIndex::build(*db);
    transaction.commit();
    // A form depends on the genre of the poem's source as well as on its lines, so the forms are
    // worked out after the sources are committed. initTestCase then requires them to be current.
    PoemForms::prepare(*db);
}

} // namespace

class TestFindPoems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void findsAsThePlainQuery_data();
    void findsAsThePlainQuery();
    void completesAuthorNames();
    void tunesMostUsedFirst();
    void readsFoundRows();

private:
    // Compares every filter built from the texts with the reference; returns
    // where they differ.
    QString disagreement(const QStringList &texts);
    // The first text returned is always empty, so a count of 8 gives 9 texts. m_db must be open
    // and hold at least one value that is not empty, since a value is drawn at random from those
    // read.
    QStringList drawTexts(int count);

    QTemporaryDir m_dir;
    std::unique_ptr<sqlite::Database> m_db; // the reference's connection
    // A fixed seed makes a full run repeatable. The generator runs on from one data row to the
    // next, though, so a row run by itself draws other texts than it does in the full run.
    QRandomGenerator m_random {20261217};
    int m_compared = 0;
};

void TestFindPoems::initTestCase()
{
    const QString path = m_dir.filePath(QString::fromUtf16(kCatalogueFileName));
    writeFixtureCatalogue(path);
    recordSources(path);
    // The store works through this global connection while m_db reads the same file separately.
    // What the reference sees is therefore what was really committed, not the store's own pending
    // state.
    CatalogueConnection = Catalogue::open(path);
    m_db = Catalogue::open(path);
    QVERIFY(PoemForms::isCurrent(*m_db));
    QVERIFY(SearchIndex::isCurrent(*m_db));
}

void TestFindPoems::cleanupTestCase()
{
    qInfo("advanced search: %d filters compared with the plain query", m_compared);
    // Both connections are closed here, while the temporary folder still exists.
    // CatalogueConnection is global and would otherwise outlive m_dir and keep the file open when
    // the folder is removed.
    m_db.reset();
    CatalogueConnection.reset();
}

QStringList TestFindPoems::drawTexts(int count)
{
    // Pieces of titles, texts and author names of 1, 2, 4 and 5 characters.
    QStringList values;
    auto rows = m_db->prepare(
        QStringLiteral("SELECT Title FROM shici UNION ALL SELECT Text FROM shici UNION ALL SELECT zz FROM zuozhe"));
    while (rows.step()) {
        if (!rows.text(0).isEmpty())
            values << rows.text(0);
    }
    rows.reset();
    QStringList texts {QString()};
    constexpr int kLengths[] = {1, 2, 4, 5};
    for (int i = 0; i < count; ++i) {
        // The reference points into values, which is not changed any more at this point. Values
        // that are empty were left out above, so the length worked out next is at least 1.
        const QString &value = values.at(m_random.bounded(int(values.size())));
        const int length = std::min(kLengths[i % 4], int(value.size()));
        // The bound counts the possible starts, the last one included. A value of 5 characters and
        // a length of 4 give bounded(2), so a start of 0 or 1; a value no longer than the length
        // wanted is taken whole from 0.
        texts << value.mid(m_random.bounded(int(value.size()) - length + 1), length);
    }
    return texts;
}

QString TestFindPoems::disagreement(const QStringList &texts)
{
    // The reference reads forms from a temporary table of its own on m_db. They must be worked out
    // again on each call, because a write has usually changed the poems since the last one.
    FindReference::workOutForms(*m_db);
    const QList<Era> eras = CatalogueStore::eras();
    // No era condition at all, two eras the catalogue really has, and a key meant to match none.
    // The authors below follow the same plan: an empty name for no condition, two real poets and
    // an unknown one.
    const std::optional<QString> eraKeys[] = {std::nullopt, eras.value(2).key, eras.value(3).key, QStringLiteral("9999")};
    const QString authors[] = {QString(), QStringLiteral("李白"), QStringLiteral("温庭筠"), QStringLiteral("无此人")};
    // Each form, and the tunes: a common one, one of that form only, none.
    struct FormTune
    {
        PoemForm form;
        QString tune;
    };
    QList<FormTune> forms;
    // Walks the enum by number from 0 to Qu, so it relies on the values having no gaps and on Qu
    // staying the last. The tune stays empty here, which sets no tune condition.
    for (int form = 0; form <= int(PoemForm::Qu); ++form)
        forms.append({PoemForm(form), {}});
    forms.append({PoemForm::Ci, QStringLiteral("浣溪沙")});
    forms.append({PoemForm::Any, QStringLiteral("菩萨蛮")});
    forms.append({PoemForm::WuJue, QStringLiteral("菩萨蛮")});
    forms.append({PoemForm::Any, QStringLiteral("无此调")});
    // Each text passes 5 fields, 4 eras, 4 authors and 2 orders, which makes 160 filters, or 1440
    // for the 9 texts of a data row. Crossing the forms as well would multiply that, so this
    // counter hands them out in turn instead.
    int turn = 0;
    for (const QString &text : texts) {
        // The reference compares with the rows as they are, so it needs the text in the form the
        // catalogue keeps. findPoems is given the text as typed inside the filter.
        const QString kept = CatalogueStore::searchTextAsKept(text);
        for (const FilterField field : kFields) {
            for (const auto &era : eraKeys) {
                for (const QString &author : authors) {
                    for (const FilterOrder order : {FilterOrder::Catalogue, FilterOrder::Fame}) {
                        // Every form and tune in turn across the other conditions.
                        const FormTune &formTune = forms.at(turn++ % forms.size());
                        const PoemFilter filter {text, field, era, author, formTune.form, formTune.tune, order};
                        const QList<CatalogueId> found = CatalogueStore::findPoems(filter);
                        const QList<CatalogueId> expected = FindReference::find(*m_db, filter, kept);
                        ++m_compared;
                        // The order of the ids counts as well as the set, since the filter also
                        // asks for an order. Returning at the first difference keeps the message
                        // to one filter that can be tried alone.
                        if (!std::ranges::equal(found, expected)) {
                            return QStringLiteral(
                                "text \"%1\" field %2 era %3 author %4 form %5 tune %6 order %7: %8 rows, %9 expected")
                                .arg(text)
                                .arg(int(field))
                                .arg(era.value_or(QStringLiteral("-")), author)
                                .arg(int(formTune.form))
                                .arg(formTune.tune)
                                .arg(int(order))
                                .arg(found.size())
                                .arg(expected.size());
                        }
                    }
                }
            }
        }
    }
    return {};
}

void TestFindPoems::findsAsThePlainQuery_data()
{
    QTest::addColumn<QString>("write");
    // The order of the names matters. "undo" brings back what "delete author" removed, and the
    // three rows that write past the store come last because they leave entries in the forms log,
    // which the earlier rows require to be empty.
    for (const char *write : {"none", "add", "update", "delete poem", "delete author", "undo", "another program",
             "author id spelled otherwise", "id far past the others"})
        QTest::newRow(write) << QString::fromLatin1(write);
}

void TestFindPoems::findsAsThePlainQuery()
{
    QFETCH(QString, write);
    const QList<Author> authors = CatalogueStore::authors();
    // The result is used without a check, so the catalogue must still hold this author whenever a
    // row starts. None of the writes below deletes him.
    const CatalogueId libai = std::ranges::find_if(authors, [](const Author &a) { return a.name == QStringLiteral("李白"); })->id;
    if (write == QStringLiteral("add")) {
        CatalogueStore::addPoem(
            libai, QStringLiteral("新绝句"), QStringLiteral("白日依山尽，黄河入海流。\r\n欲穷千里目，更上一层楼。"), {});
        QVERIFY(CatalogueStore::addPoemIfNew(
            libai, QStringLiteral("新调·春"), QStringLiteral("春水碧于天，画船听雨眠。\r\n垆边人似月，皓腕凝霜雪。"), {}));
    } else if (write == QStringLiteral("update")) {
        const CatalogueId poem = CatalogueStore::authorPoemIds(libai).constFirst();
        QVERIFY(CatalogueStore::updatePoem(poem, QStringLiteral("改作"),
            QStringLiteral("朝辞白帝彩云间，千里江陵一日还。两岸猿声啼不住，轻舟已过万重山。"), {}));
    } else if (write == QStringLiteral("delete poem")) {
        QVERIFY(CatalogueStore::deletePoem(CatalogueStore::authorPoemIds(libai).constLast()));
    } else if (write == QStringLiteral("delete author")) {
        const CatalogueId wen
            = std::ranges::find_if(authors, [](const Author &a) { return a.name == QStringLiteral("温庭筠"); })->id;
        CatalogueStore::deleteAuthor(wen);
    } else if (write == QStringLiteral("undo")) {
        // Takes back the deletion of the row before, so this row fails when it is run without
        // "delete author".
        QCOMPARE(CatalogueStore::undoLastDelete().outcome, CatalogueStore::UndoneDelete::Done);
    } else if (write == QStringLiteral("another program")) {
        // Rows written without the store: their forms are worked out as
        // they are read.
        auto other = Catalogue::open(m_db->path());
        // Two changes in one go: a new poem, and new text for an old row, whose kept form no
        // longer fits. Both must be noticed without the store's help, which the count of the log
        // shows.
        other->execute(
            QStringLiteral("INSERT INTO shici (zzid, Title, Text, js) VALUES ('%1', '外来', "
                           "'床前明月光，疑是地上霜。举头望明月，低头思故乡。', '');"
                           "UPDATE shici SET Text = '红豆生南国，春来发几枝。愿君多采撷，此物最相思。' WHERE rowid = 5;")
                .arg(libai));
        QVERIFY(scalar(*m_db, QStringLiteral("SELECT count(*) FROM poem_forms_log")) > 0);
    } else if (write == QStringLiteral("author id spelled otherwise")) {
        // Poems whose author id is not that id's own text still count as
        // the author's; the author-id index does not lead to them.
        auto other = Catalogue::open(m_db->path());
        // An author id 12 becomes the text " 12.0", which is equal as a number but not as text.
        // Two poems are changed, and the check after it makes sure that the author really had two
        // to change.
        other->execute(QStringLiteral("UPDATE shici SET zzid = ' ' || zzid || '.0' WHERE rowid IN"
                                      " (SELECT rowid FROM shici WHERE zzid = '%1' ORDER BY rowid LIMIT 2)")
                           .arg(libai));
        QCOMPARE(scalar(*m_db, QStringLiteral("SELECT count(*) FROM shici WHERE zzid = ' %1.0'").arg(libai)), 2);
    } else if (write == QStringLiteral("id far past the others")) {
        // Too far for the sets of ids the search keeps: it reads the rows.
        auto other = Catalogue::open(m_db->path());
        other->execute(QStringLiteral("INSERT INTO shici (id, zzid, Title, Text, js) VALUES (100000000, '%1', '远号', "
                                      "'明月出天山，苍茫云海间。长风几万里，吹度玉门关。', '');")
                           .arg(libai));
    }
    const QStringList others {QStringLiteral("another program"), QStringLiteral("author id spelled otherwise"),
        QStringLiteral("id far past the others")};
    if (!others.contains(write))
        QCOMPARE(scalar(*m_db, QStringLiteral("SELECT count(*) FROM poem_forms_log")), 0);
    // This holds with entries waiting in the log too: forms count as current as long as the log
    // tells which poems have to be worked out from their rows.
    QVERIFY(PoemForms::isCurrent(*m_db));
    const QString differs = disagreement(drawTexts(8));
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

void TestFindPoems::completesAuthorNames()
{
    // Besides two common surnames, the prefixes are an empty one, which fits every name, one meant
    // to fit none, and "%", which must be taken as a plain character and not as a wildcard.
    for (const QString &prefix :
        {QStringLiteral("李"), QStringLiteral("王"), QString(), QStringLiteral("无此"), QStringLiteral("%")}) {
        QStringList expected;
        // Comparing the first characters with = avoids LIKE and its wildcards. For an empty prefix
        // both sides are '' and each text name passes, so the first five names in order are
        // expected.
        auto names = m_db->prepare(QStringLiteral("SELECT DISTINCT zz FROM zuozhe WHERE substr(zz, 1, length(?1)) = ?1"
                                                  " AND typeof(zz) = 'text' ORDER BY zz LIMIT 5"));
        names.bind(1, prefix);
        while (names.step())
            expected << names.text(0);
        names.reset();
        const QStringList found = CatalogueStore::authorNamesStarting(prefix, 5);
        QVERIFY2(std::ranges::equal(found, expected), qPrintable(prefix));
    }
    QVERIFY(!CatalogueStore::authorNamesStarting(QStringLiteral("李"), 5).isEmpty());
    QVERIFY(CatalogueStore::authorNamesStarting(QStringLiteral("李"), 0).isEmpty());
}

void TestFindPoems::tunesMostUsedFirst()
{
    FindReference::workOutForms(*m_db);
    QStringList expected;
    // Tunes used equally often are ordered by name, which gives the one fixed order that the
    // store's list is compared with. Poems without a tune are left out.
    auto rows = m_db->prepare(QStringLiteral("SELECT tune FROM temp.ref_forms WHERE form = ? AND tune <> ''"
                                             " GROUP BY tune ORDER BY count(*) DESC, tune"));
    rows.bind(1, qint64(PoemForm::Ci));
    while (rows.step())
        expected << rows.text(0);
    rows.reset();
    QVERIFY(expected.contains(QStringLiteral("浣溪沙")));
    QVERIFY(std::ranges::equal(CatalogueStore::tunes(), expected));
}

void TestFindPoems::readsFoundRows()
{
    QList<CatalogueId> ids = CatalogueStore::findPoems({QStringLiteral("月"), FilterField::Text, {}, {}, PoemForm::Any, {}, {}});
    QVERIFY(ids.size() > 20);
    // An id that no poem has, put in front of the real ones. foundPoems must leave it out without
    // a gap, which is why rows has one entry fewer and row i belongs to id i + 1 below.
    ids.prepend(987654); // gone
    const QList<FoundPoem> rows = CatalogueStore::foundPoems(ids);
    QCOMPARE(rows.size(), ids.size() - 1);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const FoundPoem &row = rows.at(i);
        QCOMPARE(row.id, ids.at(i + 1));
        const std::optional<Poem> poem = CatalogueStore::readPoem(row.id);
        QVERIFY(poem);
        QCOMPARE(row.title, poem->title);
        QCOMPARE(row.author, CatalogueStore::author(poem->authorId).value_or(Author {}).name);
        QVERIFY(!row.firstLine.isEmpty());
        // The first line has to be the very beginning of the stored text, so nothing may be
        // trimmed or converted at its start.
        QVERIFY(poem->text.startsWith(row.firstLine));
        QVERIFY(!row.era.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestFindPoems)
#include "tst_findpoems.moc"
