/*
 * Fills one catalogue with awkward strings, then writes, reads and searches each of them and
 * compares the answers with reference answers worked out separately. The catalogue is installed
 * once and shared by all the tests, so rows written by the round trips are still there when the
 * searches run. Counters follow the rows added and the checks made; the closing test compares the
 * poem counter and a schema snapshot with the database.
 */
#include "findreference.h"
#include "likereference.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "support/badinputs.h"
#include "support/testcatalogue.h"

#include <QTest>

#include <algorithm>
#include <ranges>

// Every bad input through the store: written into each text column the
// program writes and read back exactly, and searched for in each of the four
// modes with the answer of the plain LIKE queries, on a catalogue that holds
// them all.
namespace {

// Joins type and name into one sorted string per object, so two snapshots compare equal whatever
// order the objects were created in. The SQL of an object is not part of it.
QStringList schema(sqlite::Database &db)
{
    QStringList names;
    auto statement = db.prepare(QStringLiteral("SELECT type || ' ' || name FROM sqlite_schema ORDER BY 1"));
    while (statement.step())
        names << statement.text(0);
    return names;
}

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void inputs_data();
    // Qt Test looks up rows by the test's name plus _data, so each test needs its own function
    // even though they all share one table.
    void poemReadsBackExactly_data() { inputs_data(); }
    void poemReadsBackExactly();
    void authorAndEraReadBackExactly_data() { inputs_data(); }
    void authorAndEraReadBackExactly();
    void searchAnswersAsLike_data() { inputs_data(); }
    void searchAnswersAsLike();
    void findAnswersAsLike_data() { inputs_data(); }
    void findAnswersAsLike();
    // Qt Test runs slots in the order declared. This one stays last so that it sees the database
    // after every write and search above.
    void nothingRanAsSql();

private:
    TestCatalogue m_cat;
    CatalogueId m_era = 0;
    CatalogueId m_author = 0;
    QStringList m_schema;
    // Raised by hand beside each addPoem call. A new call without it makes nothingRanAsSql fail on
    // its row count.
    int m_poems = 0;
    int m_roundTrips = 0;
    int m_searches = 0;
};

void TestBadInput::initTestCase()
{
    m_cat.install();
    QVERIFY(Catalogue::script(m_cat.db()) != Catalogue::Script::Simplified);
    m_era = CatalogueStore::addEra(QStringLiteral("唐"));
    m_author = CatalogueStore::addAuthor(m_era, QStringLiteral("李白"), QStringLiteral("字太白"));
    // Each input is a value of every searched column, beside ordinary ones,
    // so that the searches below have something to find; the lists hold them.
    for (const BadInput &input : BadInputs::all()) {
        CatalogueStore::addPoem(m_author, QStringLiteral("题") + input.text, input.text, input.text);
        CatalogueStore::addAuthor(m_era, QStringLiteral("名") + input.text, input.text);
        m_poems++;
    }
    CatalogueStore::addPoem(m_author, QStringLiteral("静夜思"), QStringLiteral("床前明月光"), QStringLiteral("五言"));
    m_poems++;
    // Built after the rows are in, and before the snapshot, so that whatever the build adds to the
    // schema belongs to the expected state.
    SearchIndex::build(m_cat.db());
    QVERIFY(SearchIndex::isCurrent(m_cat.db()));
    m_schema = schema(m_cat.db());
}

void TestBadInput::cleanupTestCase()
{
    qInfo("bad input: %lld inputs, %d store round trips, %d searches checked against LIKE", qlonglong(BadInputs::all().size()),
        m_roundTrips, m_searches);
    m_cat.uninstall();
}

void TestBadInput::inputs_data()
{
    BadInputs::addTestRows();
}

void TestBadInput::poemReadsBackExactly()
{
    QFETCH(QString, typed);
    // What is typed and what is read back may differ, so comparisons use the stored form while the
    // store is always given the typed one.
    const QString stored = BadInputs::stored(typed);

    // Written new, then rewritten: title, text and notes each as typed.
    const CatalogueId id = CatalogueStore::addPoem(m_author, typed, typed, typed);
    m_poems++;
    // The empty prefix checks the insert, the second one the update. With input "a" the update
    // writes title "改a", text "a改" and notes "改a改"; the three differ, so columns swapped by the
    // update would show.
    for (const QString &prefix : {QString(), QStringLiteral("改")}) {
        if (!prefix.isEmpty())
            QVERIFY(CatalogueStore::updatePoem(id, prefix + typed, typed + prefix, prefix + typed + prefix));
        const std::optional<Poem> poem = CatalogueStore::readPoem(id);
        QVERIFY(poem);
        QCOMPARE(poem->authorId, m_author);
        QCOMPARE(poem->title, prefix + stored);
        QCOMPARE(poem->text, stored + prefix);
        QCOMPARE(poem->notes, prefix + stored + prefix);
        QVERIFY(!poem->favourite);
        // The list reads the title as the poem view does.
        QCOMPARE(CatalogueStore::poemTitles({id}), QStringList {prefix + stored});
        QVERIFY(CatalogueStore::authorPoems(m_author).contains(PoemTitle {id, prefix + stored}));
        // The duplicate test compares the whole text, not a pattern.
        QVERIFY(CatalogueStore::poemTitleExists(prefix + typed));
        // One more character must make the title unknown. This relies on no earlier row having
        // stored the same title with an x after it.
        QVERIFY(!CatalogueStore::poemTitleExists(prefix + typed + QStringLiteral("x")));
        // Title, text and notes count as one round trip each, so an input adds 3 for the insert
        // and 3 for the update.
        m_roundTrips += 3;
    }
}

void TestBadInput::authorAndEraReadBackExactly()
{
    QFETCH(QString, typed);
    const QString stored = BadInputs::stored(typed);

    const CatalogueId era = CatalogueStore::addEra(typed);
    const QList<Era> eras = CatalogueStore::eras();
    // Id and name are matched together, because an equal name alone could belong to another row.
    QVERIFY(std::any_of(eras.begin(), eras.end(), [&](const Era &e) { return e.id == era && e.name == stored; }));
    QVERIFY(CatalogueStore::eraNameExists(typed));

    const CatalogueId author = CatalogueStore::addAuthor(era, typed, typed);
    const QList<Author> authors = CatalogueStore::authors();
    const auto found = std::find_if(authors.begin(), authors.end(), [&](const Author &a) { return a.id == author; });
    QVERIFY(found != authors.end());
    QCOMPARE(found->name, stored);
    QCOMPARE(found->eraId, era);
    // Compared as an optional: a missing biography fails here even where the stored form is an
    // empty string.
    QCOMPARE(CatalogueStore::biography(author), std::optional<QString>(stored));
    QVERIFY(CatalogueStore::authorNameExists(typed));
    // The era was made for this input alone, so exactly one author may be listed under it.
    QCOMPARE(CatalogueStore::eraAuthors(era).size(), 1);
    m_roundTrips += 3;
}

void TestBadInput::searchAnswersAsLike()
{
    QFETCH(QString, typed);
    // The round trips above have added and changed poems since the index was built, so this also
    // checks that the store's own writes leave it current.
    QVERIFY(SearchIndex::isCurrent(m_cat.db()));
    const QString disagreement = LikeReference::disagreement(m_cat.db(), typed, &m_searches);
    QVERIFY2(disagreement.isEmpty(), qPrintable(disagreement));
}

void TestBadInput::findAnswersAsLike()
{
    QFETCH(QString, typed);
    // Two of the filters below ask for a form, GuTi and Ci, so the forms are worked out before
    // either side searches.
    FindReference::workOutForms(m_cat.db());
    const QString kept = CatalogueStore::searchTextAsKept(typed);
    // The filter takes the era as text. Ordinary rows pass the decimal id; the sixth filter passes
    // the raw input there instead.
    const QString era = QString::number(m_era);
    // The input as the text, and as the author's name and the tune.
    const PoemFilter filters[] = {
        {typed, FilterField::Title, {}, {}, PoemForm::Any, {}, FilterOrder::Catalogue},
        {typed, FilterField::Text, era, {}, PoemForm::Any, {}, FilterOrder::Fame},
        {typed, FilterField::Author, {}, QStringLiteral("李白"), PoemForm::Any, {}, FilterOrder::Catalogue},
        {typed, FilterField::Notes, {}, {}, PoemForm::GuTi, {}, FilterOrder::Catalogue},
        {typed, FilterField::All, era, QStringLiteral("李白"), PoemForm::Any, {}, FilterOrder::Fame},
        {{}, FilterField::All, typed, typed, PoemForm::Any, typed, FilterOrder::Catalogue},
        {QStringLiteral("月"), FilterField::All, {}, typed, PoemForm::Ci, typed, FilterOrder::Fame},
    };
    for (const PoemFilter &filter : filters) {
        const QList<CatalogueId> found = CatalogueStore::findPoems(filter);
        const QList<CatalogueId> expected = FindReference::find(m_cat.db(), filter, kept);
        // Compares element by element, so order and repeated ids count as well as membership;
        // otherwise the Catalogue and Fame orders would go unchecked.
        QVERIFY2(std::ranges::equal(found, expected),
            qPrintable(
                QStringLiteral("field %1: %2 rows, %3 expected").arg(int(filter.field)).arg(found.size()).arg(expected.size())));
        ++m_searches;
    }
}

void TestBadInput::nothingRanAsSql()
{
    sqlite::Database &db = m_cat.db();
    QCOMPARE(schema(db), m_schema);
    // Lost or extra poems show here even if the schema is unchanged.
    QCOMPARE(m_cat.count(QStringLiteral("shici")), m_poems);
    // SQLite answers with the single row "ok" when it finds no damage, and with descriptions of
    // the problems otherwise.
    auto check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    QVERIFY(check.step());
    QCOMPARE(check.text(0), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestBadInput)
#include "tst_badinput.moc"
