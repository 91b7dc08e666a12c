/*
 * Checks the store's calls that read, search and change a catalogue of eras, authors and poems
 * kept in SQLite. A small catalogue is built and installed before each test, and the static
 * CatalogueStore calls then work on it; results are checked through the store's own reads or
 * straight from the tables. Tests that need tables of another shape write a database file of their
 * own, take the first catalogue out with uninstall() and put their own connection into
 * CatalogueConnection. Ids come from the test catalogue as text and pass through id() before they
 * reach the store.
 */
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/databaseerror.h"
#include "store/searchindex.h"
#include "support/testcatalogue.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// Keeps the order of the rows, so a comparison with the result checks the order as well as the
// titles.
QStringList titles(const QList<PoemTitle> &rows)
{
    QStringList result;
    for (const PoemTitle &row : rows)
        result << row.title;
    return result;
}

// Text that is not a number becomes 0 without any error, so a wrong argument shows up as a row not
// found.
CatalogueId id(const QString &text)
{
    return text.toLongLong();
}

} // namespace

// Qt Test runs init() before and cleanup() after each test, and again for each row of a _data
// function, so what one run writes cannot reach the next.
class TestCatalogueStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsTheTreeAndTheLists();
    void readsAPoem_data();
    void readsAPoem();
    void readsPoemsWithTheirNames();
    void searchesEachMode_data();
    void searchesEachMode();
    void searchKeepsTheHitsBeforeAnError();
    void searchSeesEveryChangeSinceTheLast();
    void findsNamesExactlyAsTyped();
    void setsAndClearsTheFavourite();
    void deletesAPoem();
    void deletesAnAuthorWithItsPoemsAndKeepsTheBiography();
    void deletingAnAuthorIsAllOrNothing();
    void addsAndUpdatesPoems();
    void addsAnAuthorWithItsBiographyAllOrNothing();
    void addsAnEra();
    void readsTheTreeInOneGo_data();
    void readsTheTreeInOneGo();
    void idsFromText_data();
    void idsFromText();
    void idsMatchByValueWhateverTheirStoredType_data();
    void idsMatchByValueWhateverTheirStoredType();
    void idQueriesSearchAnIndex();
    void writesToAPoemWhoseIdIsSharedChangeNothing_data();
    void writesToAPoemWhoseIdIsSharedChangeNothing();
    void addsANameOnlyWhenItIsNew_data();
    void addsANameOnlyWhenItIsNew();
    void picksARandomPoem_data();
    void picksARandomPoem();
    void noRandomPoemInAnEmptyCatalogue();

private:
    void failOn(const QString &table, const char *operation);

    // Empty only between cleanup() and the next init(). Tests that uninstall it leave the object
    // alive until cleanup().
    std::unique_ptr<TestCatalogue> m_cat;
    // Ids as the text that TestCatalogue returns. That form can be appended to SQL directly, while
    // calls to the store need id().
    QString m_tang, m_song, m_libai, m_dufu, m_sushi;
    QString m_jingyesi, m_chunwang, m_jiangjinjiu;
};

// The order matters twice: authors need the ids of their eras and poems those of their authors,
// and the tests count on lists that follow the order of adding, with the poems in rows 1 to 4.
void TestCatalogueStore::init()
{
    m_cat = std::make_unique<TestCatalogue>();
    m_tang = m_cat->addEra(QStringLiteral("唐"));
    m_song = m_cat->addEra(QStringLiteral("宋"));
    m_libai = m_cat->addAuthor(QStringLiteral("李白"), m_tang, QStringLiteral("字太白"));
    // Added without a biography, so that reading one can be seen to give nothing.
    m_dufu = m_cat->addAuthor(QStringLiteral("杜甫"), m_tang);
    m_sushi = m_cat->addAuthor(QStringLiteral("苏轼"), m_song, QStringLiteral("字子瞻"));
    // The last two arguments are the notes and the favourite mark, the latter kept as the text "0"
    // or "1".
    m_jingyesi = m_cat->addPoem(
        m_libai, QStringLiteral("静夜思"), QStringLiteral("床前明月光"), QStringLiteral("五言绝句"), QStringLiteral("0"));
    m_chunwang = m_cat->addPoem(m_dufu, QStringLiteral("春望"), QStringLiteral("国破山河在"), QString(), QStringLiteral("1"));
    m_jiangjinjiu = m_cat->addPoem(
        m_libai, QStringLiteral("将进酒"), QStringLiteral("君不见黄河之水天上来"), QStringLiteral("乐府"), QStringLiteral("1"));
    // 明月 stands in both the text and the notes here but only in the text of 静夜思, which lets the
    // search tests tell the two columns apart. No test needs this poem's id, so it is not kept.
    m_cat->addPoem(m_sushi, QStringLiteral("水调歌头"), QStringLiteral("明月几时有"), QStringLiteral("中秋 明月"));
    m_cat->install();
}

void TestCatalogueStore::cleanup()
{
    // Qt Test calls this even when a failed check made the test return early.
    m_cat.reset();
}

// Makes the next write of that kind to the table fail as a disk would.
void TestCatalogueStore::failOn(const QString &table, const char *operation)
{
    // The trigger fires once for each row, before the row is touched, so a statement that matches
    // no row still succeeds. ABORT undoes the failing statement but leaves a surrounding
    // transaction open, so earlier writes disappear only if the store rolls them back. The
    // trigger's fixed name allows one call for each catalogue.
    m_cat->db().execute(QStringLiteral("CREATE TRIGGER fail BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                            .arg(QString::fromLatin1(operation), table));
}

void TestCatalogueStore::readsTheTreeAndTheLists()
{
    const QList<Era> eras = CatalogueStore::eras();
    QCOMPARE(eras.size(), 2);
    QCOMPARE(eras.at(0).id, id(m_tang));
    QCOMPARE(eras.at(1).name, QStringLiteral("宋"));

    const QList<Author> authors = CatalogueStore::authors();
    QCOMPARE(authors.size(), 3);
    QCOMPARE(authors.at(2).name, QStringLiteral("苏轼"));
    QCOMPARE(authors.at(2).eraId, id(m_song));
    // 李白 and 杜甫 belong to 唐; 苏轼 belongs to 宋 and must not be counted.
    QCOMPARE(CatalogueStore::eraAuthors(id(m_tang)).size(), 2);

    const QList<PoemTitle> poems = CatalogueStore::authorPoems(id(m_libai));
    // The parentheses around the braced list are needed because the preprocessor would otherwise
    // take its comma for one between arguments of QCOMPARE.
    QCOMPARE(titles(poems), (QStringList {QStringLiteral("静夜思"), QStringLiteral("将进酒")}));
    QCOMPARE(poems.at(1).id, id(m_jiangjinjiu));
    // Favourites are gathered across authors: 春望 is by 杜甫 and 将进酒 by 李白.
    QCOMPARE(titles(CatalogueStore::favourites()), (QStringList {QStringLiteral("春望"), QStringLiteral("将进酒")}));

    QCOMPARE(CatalogueStore::biography(id(m_libai)), std::optional<QString>(QStringLiteral("字太白")));
    // An author without a biography row gives no value, which differs from a row that holds an
    // empty text.
    QCOMPARE(CatalogueStore::biography(id(m_dufu)), std::nullopt);
}

// Only the mark "0" among these means that a poem is not a favourite; a missing, empty or
// different mark reads as a favourite.
void TestCatalogueStore::readsAPoem_data()
{
    QTest::addColumn<QVariant>("fav");
    QTest::addColumn<QVariant>("notes");
    QTest::addColumn<bool>("favourite");
    QTest::addColumn<QString>("readNotes");

    QTest::newRow("ordinary") << QVariant(QStringLiteral("0")) << QVariant(QStringLiteral("注")) << false << QStringLiteral("注");
    QTest::newRow("favourite") << QVariant(QStringLiteral("1")) << QVariant(QString()) << true << QString();
    // The invalid QVariant stands for NULL, both for the mark and for the notes, and the notes
    // must then read as empty.
    QTest::newRow("fav missing") << QVariant() << QVariant() << true << QString();
    QTest::newRow("fav empty") << QVariant(QString()) << QVariant(QString()) << true << QString();
    QTest::newRow("fav other") << QVariant(QStringLiteral("2")) << QVariant(QString()) << true << QString();
}

void TestCatalogueStore::readsAPoem()
{
    QFETCH(QVariant, fav);
    QFETCH(QVariant, notes);
    QFETCH(bool, favourite);
    QFETCH(QString, readNotes);

    const QString poemId = m_cat->addPoem(m_sushi, QStringLiteral("定风波"), QVariant(), notes, fav);
    // Writes the NULL explicitly, so the row tests a missing mark whatever the insert above put in
    // the column.
    if (!fav.isValid())
        m_cat->db().execute(QStringLiteral("UPDATE shici SET fav = NULL WHERE id = ") + poemId);
    const std::optional<Poem> poem = CatalogueStore::readPoem(id(poemId));
    // Must come before the checks below, which dereference the optional.
    QVERIFY(poem);
    QCOMPARE(poem->id, id(poemId));
    QCOMPARE(poem->authorId, id(m_sushi));
    QCOMPARE(poem->title, QStringLiteral("定风波"));
    // The poem was added without a text. QString compares null and empty as equal, so this accepts
    // either.
    QCOMPARE(poem->text, QString());
    QCOMPARE(poem->notes, readNotes);
    QCOMPARE(poem->favourite, favourite);

    // An id that no row has is an ordinary result without a value, not an exception.
    QCOMPARE(CatalogueStore::readPoem(424242), std::nullopt);
}

void TestCatalogueStore::readsPoemsWithTheirNames()
{
    // No author has the id 77, so neither an author's name nor an era can be found for this poem.
    const QString orphan = m_cat->addPoem(QStringLiteral("77"), QStringLiteral("无主"), QStringLiteral("无人"), QVariant());
    // Here the author exists but its era 99 does not, so only the era's name will be missing.
    const QString stray = m_cat->addAuthor(QStringLiteral("无名氏"), QStringLiteral("99"));
    const QString strays = m_cat->addPoem(stray, QStringLiteral("佚题"), QVariant(), QVariant(), QStringLiteral("0"));
    // In the order asked for, a poem that is gone left out, one asked for
    // twice read twice.
    const QList<CatalogueId> asked {id(m_chunwang), 424242, id(m_jingyesi), id(orphan), id(strays), id(m_chunwang)};
    const QList<NamedPoem> read = CatalogueStore::readPoems(asked);
    // Six ids were asked for and 424242 has no row, which leaves five poems, 春望 being first and
    // last.
    QCOMPARE(read.size(), 5);
    const QList<CatalogueId> found {id(m_chunwang), id(m_jingyesi), id(orphan), id(strays), id(m_chunwang)};
    for (qsizetype i = 0; i < read.size(); ++i) {
        // Reading many poems at once must give field for field what reading each one alone gives.
        const std::optional<Poem> one = CatalogueStore::readPoem(found.at(i));
        QVERIFY(one);
        QCOMPARE(read.at(i).poem.id, one->id);
        QCOMPARE(read.at(i).poem.authorId, one->authorId);
        QCOMPARE(read.at(i).poem.title, one->title);
        QCOMPARE(read.at(i).poem.text, one->text);
        QCOMPARE(read.at(i).poem.notes, one->notes);
        QCOMPARE(read.at(i).poem.favourite, one->favourite);
    }
    const auto names = [&](qsizetype i) { return QStringList {read.at(i).author, read.at(i).era}; };
    QCOMPARE(names(0), (QStringList {QStringLiteral("杜甫"), QStringLiteral("唐")}));
    QCOMPARE(read.at(0).eraId, id(m_tang));
    QCOMPARE(names(1), (QStringList {QStringLiteral("李白"), QStringLiteral("唐")}));
    // A poem without an author row is still returned, with both names empty.
    QCOMPARE(names(2), (QStringList {QString(), QString()}));
    QCOMPARE(names(3), (QStringList {QStringLiteral("无名氏"), QString()}));
    // The era's id comes from the author's row, so it is known even though no era has it and its
    // name is empty.
    QCOMPARE(read.at(3).eraId, CatalogueId(99));
    QVERIFY(read.at(1).poem.notes == QStringLiteral("五言绝句") && !read.at(1).poem.favourite);
    QVERIFY(CatalogueStore::readPoems({}).isEmpty());
}

// Each row names a column to search, what is typed, and the titles expected in order.
void TestCatalogueStore::searchesEachMode_data()
{
    QTest::addColumn<SearchMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");

    QTest::newRow("title") << SearchMode::Title << QStringLiteral("夜") << QStringList {QStringLiteral("静夜思")};
    // Matches inside the text: 床前明月光 and 明月几时有 both contain it.
    QTest::newRow("text") << SearchMode::Text << QStringLiteral("明月")
                          << QStringList {QStringLiteral("静夜思"), QStringLiteral("水调歌头")};
    QTest::newRow("notes") << SearchMode::Notes << QStringLiteral("明月") << QStringList {QStringLiteral("水调歌头")};
    // The underscore matches any one character, so it finds every author here. 将进酒 was added after
    // 春望 but comes before it, because all poems of 李白 are listed before those of 杜甫.
    QTest::newRow("author, poems of each author in turn")
        << SearchMode::Author << QStringLiteral("_")
        << QStringList {QStringLiteral("静夜思"), QStringLiteral("将进酒"), QStringLiteral("春望"), QStringLiteral("水调歌头")};
    // A percent sign that is typed works as a wildcard for any run of characters, so it covers 夜
    // here.
    QTest::newRow("wildcard") << SearchMode::Title << QStringLiteral("静%思") << QStringList {QStringLiteral("静夜思")};
    QTest::newRow("no hits") << SearchMode::Text << QStringLiteral("秋风") << QStringList();
}

void TestCatalogueStore::searchesEachMode()
{
    QFETCH(SearchMode, mode);
    QFETCH(QString, text);
    QFETCH(QStringList, found);

    // The list starts with an entry of its own to show that a search appends to what it is given
    // and does not clear it.
    QList<PoemTitle> hits {{7, QStringLiteral("earlier")}};
    CatalogueStore::searchPoems(mode, text, hits);
    QCOMPARE(titles(hits), QStringList {QStringLiteral("earlier")} + found);
}

void TestCatalogueStore::searchKeepsTheHitsBeforeAnError()
{
    // The second author's poem list cannot be read: its title is missing.
    m_cat->addPoem(m_dufu, QStringLiteral("x"));
    // The title x served only to find the new row again; with it gone, the poem can no longer be
    // read into a list.
    m_cat->db().execute(QStringLiteral("UPDATE shici SET Title = NULL WHERE Title = 'x'"));
    QList<PoemTitle> hits;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, CatalogueStore::searchPoems(SearchMode::Author, QStringLiteral("_"), hits));
    // 春望 is by the same author as the unreadable poem, so hits are kept poem by poem and not only
    // once an author is complete. The search ends there and does not reach 水调歌头.
    QCOMPARE(titles(hits), (QStringList {QStringLiteral("静夜思"), QStringLiteral("将进酒"), QStringLiteral("春望")}));
}

// A search keeps what it learnt of the catalogue (the poems without a title
// among them) for the next one, which must still see a change made since,
// by this connection or by another one.
void TestCatalogueStore::searchSeesEveryChangeSinceTheLast()
{
    // Uses the form of the search that collects ids instead of titles.
    const auto search = [](SearchMode mode, const QString &text) {
        QList<CatalogueId> hits;
        CatalogueStore::searchPoems(mode, text, hits);
        return hits;
    };
    // This first search also lets the store learn that no poem lacks a title, which the next
    // change makes untrue.
    const QList<CatalogueId> all = search(SearchMode::Author, QStringLiteral("_"));
    QCOMPARE(all.size(), 4);
    QCOMPARE(CatalogueStore::authorPoemIds(id(m_libai)).size(), 2);

    m_cat->db().execute(QStringLiteral("UPDATE shici SET Title = NULL WHERE id = ") + m_chunwang);
    QList<CatalogueId> hits;
    QVERIFY_THROWS_EXCEPTION(DatabaseError, CatalogueStore::searchPoems(SearchMode::Author, QStringLiteral("_"), hits));
    // The poems of 李白 come first and are kept; 春望 is the first of 杜甫 and stops the search, so two
    // of the four ids remain.
    QCOMPARE(hits, all.first(2));
    // A missing title is an error even where only ids are asked for, so that this list fails just
    // where the list of titles would.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, CatalogueStore::authorPoemIds(id(m_dufu)));

    m_cat->db().execute(QStringLiteral("UPDATE shici SET Title = '春望' WHERE id = ") + m_chunwang);
    // With the title back, the search must give the full list again and not repeat the error it
    // met before.
    QCOMPARE(search(SearchMode::Author, QStringLiteral("_")), all);

    // This connection's own writes, in and out of a transaction.
    const CatalogueId added = CatalogueStore::addPoem(id(m_dufu), QStringLiteral("月夜"), QStringLiteral("今夜鄜州月"), {});
    QCOMPARE(search(SearchMode::Title, QStringLiteral("月夜")), QList<CatalogueId> {added});
    {
        // Never committed: the transaction is rolled back when the variable goes out of scope at
        // the end of this block.
        auto transaction = Catalogue::beginTransaction(*CatalogueConnection);
        CatalogueConnection->execute(QStringLiteral("UPDATE shici SET Title = NULL WHERE id = ") + QString::number(added));
        // The change is not committed yet, but it was made on the store's own connection and must
        // already be seen.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, CatalogueStore::authorPoemIds(id(m_dufu)));
    }
    // The rollback restored the title, so what was learnt inside the transaction must not be used
    // any more.
    QCOMPARE(CatalogueStore::authorPoemIds(id(m_dufu)), (QList<CatalogueId> {id(m_chunwang), added}));
}

// Unlike a search, these lookups take the name as a whole: a blank at the end counts, a percent
// sign is an ordinary character, and a part of a name is not enough.
void TestCatalogueStore::findsNamesExactlyAsTyped()
{
    QVERIFY(CatalogueStore::poemTitleExists(QStringLiteral("春望")));
    QVERIFY(!CatalogueStore::poemTitleExists(QStringLiteral("春望 ")));
    QVERIFY(!CatalogueStore::poemTitleExists(QStringLiteral("春%")));
    QVERIFY(CatalogueStore::authorNameExists(QStringLiteral("杜甫")));
    QVERIFY(!CatalogueStore::authorNameExists(QStringLiteral("杜")));
    QVERIFY(CatalogueStore::eraNameExists(QStringLiteral("宋")));
    QVERIFY(!CatalogueStore::eraNameExists(QStringLiteral("元")));
}

void TestCatalogueStore::setsAndClearsTheFavourite()
{
    QVERIFY(CatalogueStore::setFavourite(id(m_jingyesi), true));
    // Read straight from the table, because the store's own reading would also take other marks
    // than "1" for a favourite.
    QCOMPARE(m_cat->value(QStringLiteral("shici"), m_jingyesi, QStringLiteral("fav")).toString(), QStringLiteral("1"));
    QVERIFY(CatalogueStore::setFavourite(id(m_jingyesi), false));
    QCOMPARE(m_cat->value(QStringLiteral("shici"), m_jingyesi, QStringLiteral("fav")).toString(), QStringLiteral("0"));
    // An unknown id is reported as false and must not add a row, so the count stays at four.
    QVERIFY(!CatalogueStore::setFavourite(424242, true));
    QCOMPARE(m_cat->count(QStringLiteral("shici")), 4);
}

void TestCatalogueStore::deletesAPoem()
{
    QVERIFY(CatalogueStore::deletePoem(id(m_chunwang)));
    // The second deletion finds no row and says so by its result; it does not throw.
    QVERIFY(!CatalogueStore::deletePoem(id(m_chunwang)));
    QCOMPARE(m_cat->count(QStringLiteral("shici")), 3);
    QCOMPARE(CatalogueStore::readPoem(id(m_chunwang)), std::nullopt);
}

void TestCatalogueStore::deletesAnAuthorWithItsPoemsAndKeepsTheBiography()
{
    CatalogueStore::deleteAuthor(id(m_libai));
    QCOMPARE(m_cat->count(QStringLiteral("zuozhe")), 2);
    // Two of the four poems were by 李白.
    QCOMPARE(m_cat->count(QStringLiteral("shici")), 2);
    QVERIFY(CatalogueStore::authorPoems(id(m_libai)).isEmpty());
    // The biography is still found by the author's id, although the author's own row is gone.
    QCOMPARE(CatalogueStore::biography(id(m_libai)), std::optional<QString>(QStringLiteral("字太白")));

    // An author row that is gone already still takes its poems with it.
    m_cat->db().execute(QStringLiteral("DELETE FROM zuozhe WHERE id = ") + m_dufu);
    CatalogueStore::deleteAuthor(id(m_dufu));
    // Of the two poems left before, 春望 goes and 水调歌头 by 苏轼 stays.
    QCOMPARE(m_cat->count(QStringLiteral("shici")), 1);
}

// Deleting an author writes to two tables. With the poems' deletion failing, the author's row must
// still be there as well, or poems would be left without an author.
void TestCatalogueStore::deletingAnAuthorIsAllOrNothing()
{
    failOn(QStringLiteral("shici"), "DELETE");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, CatalogueStore::deleteAuthor(id(m_libai)));
    QCOMPARE(m_cat->count(QStringLiteral("zuozhe")), 3);
    QCOMPARE(CatalogueStore::authorPoems(id(m_libai)).size(), 2);
}

void TestCatalogueStore::addsAndUpdatesPoems()
{
    // The blanks around the title and the line break of two characters are there to show that the
    // text is stored as given, neither trimmed nor converted.
    const CatalogueId added
        = CatalogueStore::addPoem(id(m_dufu), QStringLiteral(" 登高 "), QStringLiteral("风急天高\r\n猿啸哀"), QString());
    QCOMPARE(m_cat->value(QStringLiteral("shici"), QString::number(added), QStringLiteral("zzid")).toString(), m_dufu);
    // The mark has to be written out as "0", because a poem without one would read as a favourite.
    QCOMPARE(
        m_cat->value(QStringLiteral("shici"), QString::number(added), QStringLiteral("fav")).toString(), QStringLiteral("0"));
    const std::optional<Poem> poem = CatalogueStore::readPoem(added);
    QVERIFY(poem);
    QCOMPARE(poem->title, QStringLiteral(" 登高 "));
    QCOMPARE(poem->text, QStringLiteral("风急天高\r\n猿啸哀"));
    QVERIFY(!poem->favourite);

    QVERIFY(CatalogueStore::updatePoem(added, QStringLiteral("登高"), QStringLiteral("万里悲秋"), QStringLiteral("七律")));
    QCOMPARE(CatalogueStore::readPoem(added)->notes, QStringLiteral("七律"));
    // An update takes no author, so the poem must stay with the one it was added to.
    QCOMPARE(CatalogueStore::readPoem(added)->authorId, id(m_dufu));
    QVERIFY(!CatalogueStore::updatePoem(424242, QStringLiteral("a"), QStringLiteral("b"), QString()));
    // Four poems from init() and the one added; the update of an unknown id added none.
    QCOMPARE(m_cat->count(QStringLiteral("shici")), 5);
}

void TestCatalogueStore::addsAnAuthorWithItsBiographyAllOrNothing()
{
    const CatalogueId added = CatalogueStore::addAuthor(id(m_song), QStringLiteral("辛弃疾"), QString());
    QCOMPARE(CatalogueStore::eraAuthors(id(m_song)).last().id, added);
    // An empty biography is a row all the same.
    QCOMPARE(CatalogueStore::biography(added), std::optional<QString>(QString()));

    // Set only now, so that the first author above could be added with its biography.
    failOn(QStringLiteral("xiaozhuan"), "INSERT");
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, CatalogueStore::addAuthor(id(m_song), QStringLiteral("陆游"), QStringLiteral("字务观")));
    QVERIFY(!CatalogueStore::authorNameExists(QStringLiteral("陆游")));
    // Three authors from init() and 辛弃疾. The row of 陆游 had to be undone when its biography failed.
    QCOMPARE(m_cat->count(QStringLiteral("zuozhe")), 4);
}

void TestCatalogueStore::addsAnEra()
{
    const CatalogueId added = CatalogueStore::addEra(QStringLiteral("元"));
    QCOMPARE(CatalogueStore::eras().last().id, added);
    QCOMPARE(CatalogueStore::eras().last().name, QStringLiteral("元"));
}

// Each value is a piece of SQL that goes into the INSERT as it stands, so the quotes decide
// whether SQLite stores a number or a text.
void TestCatalogueStore::readsTheTreeInOneGo_data()
{
    // An author's era as another program may have kept it, in a column
    // without a type: the tree reads it as authors() does.
    QTest::addColumn<QString>("era");
    QTest::newRow("number") << QStringLiteral("2");
    QTest::newRow("digits") << QStringLiteral("'2'");
    QTest::newRow("leading zeros") << QStringLiteral("'0002'");
    // Longer than the 19 digits a 64-bit integer can have, yet its value is only 2.
    QTest::newRow("more digits than fit") << QStringLiteral("'00000000000000000000002'");
    QTest::newRow("blanks around") << QStringLiteral("' 2 '");
    // Character 12288 is U+3000, which Qt counts as a space but SQLite's conversion to a number
    // does not. Converting in SQL and converting in C++ can therefore give different ids.
    QTest::newRow("ideographic space") << QStringLiteral("char(12288) || '2'");
    QTest::newRow("negative") << QStringLiteral("'-2'");
    QTest::newRow("real") << QStringLiteral("2.0");
    QTest::newRow("text") << QStringLiteral("'唐'");
    QTest::newRow("empty") << QStringLiteral("''");
    // The blob holds the single byte of the character 2.
    QTest::newRow("blob of digits") << QStringLiteral("x'32'");
    QTest::newRow("missing") << QStringLiteral("NULL");
}

// What authors() does with a stored era is taken as the measure: catalogueTree() must give the
// same values, or fail with the same description.
void TestCatalogueStore::readsTheTreeInOneGo()
{
    QFETCH(QString, era);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Update.DLL"));
    {
        // The block closes this connection before the store opens the file.
        sqlite::Database db(path, sqlite::Database::Mode::ReadWriteCreate);
        // Eras and authors are inserted out of the order of their ids, so a result in id order
        // cannot come from the order of inserting.
        db.execute(QStringLiteral("CREATE TABLE niandai (id INTEGER PRIMARY KEY, niandai);"
                                  "CREATE TABLE zuozhe (id INTEGER PRIMARY KEY, zz, niandaiid);"
                                  "CREATE TABLE xiaozhuan (zzid, Text);"
                                  "CREATE TABLE shici (id INTEGER PRIMARY KEY, zzid, Title, Text, js, fav);"
                                  "INSERT INTO niandai VALUES (2, '唐'), (1, '宋');"
                                  "INSERT INTO zuozhe VALUES (7, '李白', 2), (3, '苏轼', 1);")
            + QStringLiteral("INSERT INTO zuozhe VALUES (5, '杜甫', %1);").arg(era));
    }
    // Takes the catalogue from init() out first, so that CatalogueConnection can be given the one
    // written here.
    m_cat->uninstall();
    CatalogueConnection = Catalogue::open(path);

    std::optional<QString> error;
    QList<Author> authors;
    try {
        authors = CatalogueStore::authors();
    } catch (const DatabaseError &raised) {
        error = raised.description();
    }
    if (error) {
        QVERIFY_THROWS_EXCEPTION(DatabaseError, CatalogueStore::catalogueTree());
        // The check above proves only the type of the exception, so the call is made again to
        // compare the description.
        try {
            CatalogueStore::catalogueTree();
        } catch (const DatabaseError &raised) {
            QCOMPARE(raised.description(), *error);
        }
        return;
    }
    const CatalogueTree tree = CatalogueStore::catalogueTree();
    // Compares era by era on every field named here, so that names and keys have to agree as well
    // as ids.
    const auto sameEra = [](const Era &a, const Era &b) { return a.id == b.id && a.name == b.name && a.key == b.key; };
    QVERIFY(std::ranges::equal(tree.eras, CatalogueStore::eras(), sameEra));
    const auto sameAuthor
        = [](const Author &a, const Author &b) { return a.id == b.id && a.name == b.name && a.eraId == b.eraId; };
    QVERIFY(std::ranges::equal(tree.authors, authors, sameAuthor));
    // In the order of their ids, as they were added.
    QCOMPARE(tree.authors.size(), 3);
    // The ids 3, 5 and 7 put 苏轼 first, 杜甫 second and 李白 last. The era under test belongs to the
    // second and was compared above; the last one's is the plain number 2 in every run.
    QCOMPARE(tree.authors.at(0).name, QStringLiteral("苏轼"));
    QCOMPARE(tree.authors.at(2).eraId, CatalogueId(2));
}

// Text that holds no number gives 0. Blanks around a number do no harm, but digits after letters
// are not picked out: Txt3 gives 0, not 3.
void TestCatalogueStore::idsFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CatalogueId>("expected");
    QTest::newRow("number") << QStringLiteral("42") << CatalogueId(42);
    QTest::newRow("blanks around") << QStringLiteral(" 7 ") << CatalogueId(7);
    QTest::newRow("empty") << QString() << CatalogueId(0);
    QTest::newRow("text") << QStringLiteral("abc") << CatalogueId(0);
    QTest::newRow("key prefix left on") << QStringLiteral("Txt3") << CatalogueId(0);
}

void TestCatalogueStore::idsFromText()
{
    QFETCH(QString, text);
    QFETCH(CatalogueId, expected);
    QCOMPARE(CatalogueStore::idFromText(text), expected);
}

// The same expectations hold with and without the search index, so the index may not change which
// rows an id finds.
void TestCatalogueStore::idsMatchByValueWhateverTheirStoredType_data()
{
    QTest::addColumn<bool>("indexed");
    QTest::newRow("as another program left it") << false;
    QTest::newRow("indexed for search") << true;
}

void TestCatalogueStore::idsMatchByValueWhateverTheirStoredType()
{
    QFETCH(bool, indexed);
    // Another program's tables: columns without a type keep a number
    // written to them as a number, and some rows hold ids as text.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Update.DLL"));
    {
        sqlite::Database db(path, sqlite::Database::Mode::ReadWriteCreate);
        // Each kind of link is kept both ways: the era of 杜甫, the author of 春望 and the biography
        // of 苏轼 are texts, while the others are numbers.
        db.execute(QStringLiteral(
            "CREATE TABLE niandai (id INTEGER PRIMARY KEY, niandai);"
            "CREATE TABLE zuozhe (id INTEGER PRIMARY KEY, zz, niandaiid);"
            "CREATE TABLE xiaozhuan (zzid, Text);"
            "CREATE TABLE shici (id INTEGER PRIMARY KEY, zzid, Title, Text, js, fav);"
            "CREATE INDEX shici_zzid ON shici (zzid);"
            "INSERT INTO niandai VALUES (1, '唐'), (2, '宋');"
            "INSERT INTO zuozhe VALUES (1, '李白', 1), (2, '杜甫', '1'), (3, '苏轼', 2);"
            "INSERT INTO xiaozhuan VALUES (1, '字太白'), ('3', '字子瞻');"
            "INSERT INTO shici VALUES (1, 1, '静夜思', '床前明月光', '', '0'), (2, '2', '春望', '国破山河在', '', '1'),"
            " (3, 1, '将进酒', '君不见', '', '1'), (4, 3, '水调歌头', '明月几时有', '', '0');"));
        {
            // Makes sure the column really kept a number; had it been turned into text, the checks
            // below would not test a mixture. The block of its own ends the statement before the
            // index is built.
            auto type = db.prepare(QStringLiteral("SELECT typeof(zzid) FROM shici WHERE id = 1"));
            QVERIFY(type.step());
            QCOMPARE(type.text(0), QStringLiteral("integer"));
        }
        // Built on the writing connection, before the store opens the file.
        if (indexed)
            SearchIndex::build(db);
    }
    m_cat->uninstall();
    CatalogueConnection = Catalogue::open(path);
    QCOMPARE(SearchIndex::isCurrent(*CatalogueConnection), indexed);

    const auto names = [](const QList<Author> &authors) {
        QStringList result;
        for (const Author &author : authors)
            result << author.name;
        return result;
    };
    // The era of 李白 is the number 1 and that of 杜甫 the text '1'; one lookup has to find both.
    QCOMPARE(names(CatalogueStore::eraAuthors(1)), (QStringList {QStringLiteral("李白"), QStringLiteral("杜甫")}));
    QCOMPARE(names(CatalogueStore::eraAuthors(2)), QStringList {QStringLiteral("苏轼")});
    QCOMPARE(titles(CatalogueStore::authorPoems(1)), (QStringList {QStringLiteral("静夜思"), QStringLiteral("将进酒")}));
    QCOMPARE(CatalogueStore::authorPoemIds(2), QList<CatalogueId> {2});
    QCOMPARE(CatalogueStore::authorPoemIds(3), QList<CatalogueId> {4});
    QCOMPARE(CatalogueStore::biography(1), std::optional<QString>(QStringLiteral("字太白")));
    QCOMPARE(CatalogueStore::biography(3), std::optional<QString>(QStringLiteral("字子瞻")));
    QCOMPARE(CatalogueStore::readPoem(1)->authorId, CatalogueId(1));
    // Asked for in an order other than that of the ids, and returned in the order asked. The link
    // from 春望 to its author and on to the era passes through two texts.
    const QList<NamedPoem> named = CatalogueStore::readPoems({2, 4, 1});
    QCOMPARE(named.size(), 3);
    QCOMPARE((QStringList {named.at(0).poem.title, named.at(0).author, named.at(0).era}),
        (QStringList {QStringLiteral("春望"), QStringLiteral("杜甫"), QStringLiteral("唐")}));
    QCOMPARE((QStringList {named.at(1).author, named.at(1).era, named.at(2).author}),
        (QStringList {QStringLiteral("苏轼"), QStringLiteral("宋"), QStringLiteral("李白")}));
    QList<CatalogueId> hits;
    CatalogueStore::searchPoems(SearchMode::Author, QStringLiteral("李"), hits);
    QCOMPARE(hits, (QList<CatalogueId> {1, 3}));
    // Needed because a search appends to the list.
    hits.clear();
    // Calls the search with LIKE directly, so that this way too is checked against ids of both
    // kinds, with or without the index.
    CatalogueStore::searchPoemsWithLike(SearchMode::Author, QStringLiteral("苏"), hits);
    QCOMPARE(hits, QList<CatalogueId> {4});

    // Deleting the author takes its poems, whichever way their ids are kept.
    CatalogueStore::deleteAuthor(1);
    QVERIFY(CatalogueStore::authorPoems(1).isEmpty());
    // The poem of 杜甫, whose author id is a text, must survive the deletion of another author.
    QCOMPARE(CatalogueStore::authorPoemIds(2), QList<CatalogueId> {2});
    // Lets go of the file before the temporary folder is removed at the end of the function.
    CatalogueConnection.reset();
}

void TestCatalogueStore::idQueriesSearchAnIndex()
{
    // Matching both forms of an id must not turn a lookup into a scan, and
    // a list of ids is read without sorting it.
    for (const Query &query : {Queries::authorPoems(m_libai), Queries::biography(m_libai), Queries::eraAuthors(m_tang),
             Queries::poem(m_jingyesi), Queries::author(m_libai)}) {
        // Two forms of the query for ids alone, as built and after withPlainId(); both are held to
        // the stricter check below.
        const QString idSqls[] = {query.idSql(), query.withPlainId().idSql()};
        for (const QString &sql : {query.sql(), idSqls[0], idSqls[1]}) {
            // SQLite only describes here how it would run the statement, one step for each row,
            // and does not run it.
            auto plan = m_cat->db().prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
            plan.bind(1, query.value);
            QStringList steps;
            while (plan.step())
                steps << plan.text(plan.columnIndex(QStringLiteral("detail")));
            const QString detail = steps.join(QStringLiteral("; "));
            // In such a plan SEARCH means that rows are found through an index or key, and SCAN
            // that a whole table is gone through. One scan among several steps is enough to fail.
            QVERIFY2(detail.contains(QStringLiteral("SEARCH")) && !detail.contains(QStringLiteral("SCAN")),
                qPrintable(sql + QStringLiteral(": ") + detail));
            // A temporary B-tree is how SQLite sorts when no index gives the order. Only the
            // queries for ids must do without it; the full query may sort.
            if (std::find(std::begin(idSqls), std::end(idSqls), sql) != std::end(idSqls))
                QVERIFY2(!detail.contains(QStringLiteral("TEMP B-TREE")), qPrintable(sql + QStringLiteral(": ") + detail));
        }
    }
}

void TestCatalogueStore::writesToAPoemWhoseIdIsSharedChangeNothing_data()
{
    QTest::addColumn<int>("write");
    QTest::newRow("delete") << 0;
    QTest::newRow("edit") << 1;
    QTest::newRow("mark a favourite") << 2;
}

// An id that two poems share does not say which one is meant, so each kind of write has to refuse
// and leave the table as it was.
void TestCatalogueStore::writesToAPoemWhoseIdIsSharedChangeNothing()
{
    QFETCH(int, write);
    // A catalogue made by hand, whose poems' id column is no key: two poems
    // have the id 7, so a list shows two items that both name 7.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Update.DLL"));
    {
        sqlite::Database db(path, sqlite::Database::Mode::ReadWriteCreate);
        // Without PRIMARY KEY the id is an ordinary column, so SQLite accepts 7 twice.
        db.execute(QStringLiteral("CREATE TABLE niandai (id INTEGER PRIMARY KEY, niandai TEXT);"
                                  "CREATE TABLE zuozhe (id INTEGER PRIMARY KEY, zz TEXT, niandaiid TEXT);"
                                  "CREATE TABLE xiaozhuan (zzid TEXT, Text TEXT);"
                                  "CREATE TABLE shici (id INTEGER, zzid TEXT, Title TEXT, Text TEXT, js TEXT, fav TEXT);"
                                  "INSERT INTO niandai VALUES (1, '唐');"
                                  "INSERT INTO zuozhe VALUES (1, '李白', '1');"
                                  "INSERT INTO shici VALUES (7, '1', '静夜思', '床前明月光', '', '0'),"
                                  " (7, '1', '将进酒', '君不见', '', '0'), (8, '1', '春思', '燕草如碧丝', '', '0');"));
    }
    m_cat->uninstall();
    CatalogueConnection = Catalogue::open(path);
    // All three calls return the same type, which lets one lambda stand for whichever write the
    // data row chose.
    const auto run = [write](CatalogueId poem) {
        switch (write) {
        case 0:
            return CatalogueStore::deletePoem(poem);
        case 1:
            return CatalogueStore::updatePoem(poem, QStringLiteral("改"), QStringLiteral("改"), QStringLiteral("改"));
        default:
            return CatalogueStore::setFavourite(poem, true);
        }
    };
    const auto poems = [] {
        QStringList rows;
        // Joins all columns of a row but the author's id into one text, so a change to any of them
        // shows. The order is by rowid because the ids are not unique.
        auto all
            = CatalogueConnection->prepare(QStringLiteral("SELECT id || Title || Text || js || fav FROM shici ORDER BY rowid"));
        while (all.step())
            rows << all.text(0);
        return rows;
    };
    const QStringList before = poems();
    QCOMPARE(CatalogueStore::authorPoemIds(1), (QList<CatalogueId> {7, 7, 8}));

    const CatalogueStore::PoemChange shared = run(7);
    // The result is false in a condition, as for a poem that is not there, and notUnique() tells
    // the two apart.
    QVERIFY(shared.notUnique());
    QVERIFY(!shared);
    QCOMPARE(poems(), before);
    // The poem whose id is its own is changed as ever.
    QVERIFY(run(8));
    // The two poems that share 7 are the first rows, so the change made through 8 has to lie in
    // the third.
    QCOMPARE(poems().mid(0, 2), before.mid(0, 2));
    QVERIFY(poems() != before);
    // No poem has the id 9, which is reported as missing and not as shared.
    QVERIFY(run(9).outcome == CatalogueStore::PoemChange::Missing);
    CatalogueConnection.reset();
}

// The number chooses the call in add() and also serves as the index into the lists of tables and
// existing names.
void TestCatalogueStore::addsANameOnlyWhenItIsNew_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("era") << 0;
    QTest::newRow("author") << 1;
    QTest::newRow("poem title") << 2;
}

void TestCatalogueStore::addsANameOnlyWhenItIsNew()
{
    QFETCH(int, kind);
    const auto add = [&](const QString &name) {
        switch (kind) {
        case 0:
            return CatalogueStore::addEraIfNew(name);
        case 1:
            return CatalogueStore::addAuthorIfNew(id(m_tang), name, QStringLiteral("小传"));
        default:
            return CatalogueStore::addPoemIfNew(id(m_libai), name, QStringLiteral("诗"), QString());
        }
    };
    const QString table = QStringList {QStringLiteral("niandai"), QStringLiteral("zuozhe"), QStringLiteral("shici")}.at(kind);
    const QString existing = QStringList {QStringLiteral("唐"), QStringLiteral("李白"), QStringLiteral("静夜思")}.at(kind);
    const int rows = m_cat->count(table);
    // An existing name gives no id and, as the count shows, no second row.
    QVERIFY(!add(existing));
    QCOMPARE(m_cat->count(table), rows);
    const std::optional<CatalogueId> added = add(QStringLiteral("新名"));
    QVERIFY(added && *added > 0);
    QCOMPARE(m_cat->count(table), rows + 1);
    // The name added a moment ago already counts as existing.
    QVERIFY(!add(QStringLiteral("新名")));
    QCOMPARE(m_cat->count(table), rows + 1);
    // Nothing is left open: the next write of the program goes through.
    QVERIFY(!CatalogueConnection->isWriting());
    CatalogueStore::addEra(QStringLiteral("元"));
}

// The row is what the caller's choice returns. The poem taken is the one in that row or the next
// after it, and the last one if none follows: 2 leads to 3, and 9 back to 4.
void TestCatalogueStore::picksARandomPoem_data()
{
    QTest::addColumn<qint64>("row");
    QTest::addColumn<QString>("title");

    // Rows 1 to 4 hold 静夜思, 春望, 将进酒, 水调歌头; 春望 is deleted.
    QTest::newRow("first row") << qint64(1) << QStringLiteral("静夜思");
    QTest::newRow("a deleted row gives the next") << qint64(2) << QStringLiteral("将进酒");
    QTest::newRow("a row between") << qint64(3) << QStringLiteral("将进酒");
    QTest::newRow("last row") << qint64(4) << QStringLiteral("水调歌头");
    QTest::newRow("beyond the last row") << qint64(9) << QStringLiteral("水调歌头");
    QTest::newRow("before the first row") << qint64(-3) << QStringLiteral("静夜思");
}

void TestCatalogueStore::picksARandomPoem()
{
    QFETCH(qint64, row);
    QFETCH(QString, title);

    // Leaves a gap at row 2, so that a chosen row need not hold a poem.
    QVERIFY(CatalogueStore::deletePoem(id(m_chunwang)));
    QList<std::pair<qint64, qint64>> asked;
    // The function passed in stands in for chance: it notes the range it is offered and returns
    // the row of this test, even one outside that range.
    const std::optional<CatalogueId> poem = CatalogueStore::randomPoem([&](qint64 first, qint64 last) {
        asked.append({first, last});
        return row;
    });
    // Asked exactly once, with the first and last row. The gap does not narrow the range, which
    // stays 1 to 4 although only three poems are left.
    QCOMPARE(asked, (QList<std::pair<qint64, qint64>> {{1, 4}}));
    QVERIFY(poem);
    QCOMPARE(CatalogueStore::readPoem(*poem)->title, title);
}

// Without poems there is no range to offer, so the result has no value and the choosing function
// must not be called at all.
void TestCatalogueStore::noRandomPoemInAnEmptyCatalogue()
{
    m_cat->db().execute(QStringLiteral("DELETE FROM shici"));
    bool asked = false;
    const auto pick = [&](qint64 first, qint64) {
        asked = true;
        return first;
    };
    QCOMPARE(CatalogueStore::randomPoem(pick), std::nullopt);
    QVERIFY(!asked);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogueStore)
#include "tst_cataloguestore.moc"
