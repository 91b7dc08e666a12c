/*
 * Holds the search index to what SQLite's LIKE finds: for each search text and column, the index
 * must return the same rows as the plain query, whatever was written before and by whom. One
 * fixture catalogue is built and indexed once; each test then gets its own copy, opened twice,
 * with CatalogueConnection as the program's connection and m_db as the reference and as another
 * program. Writes leave entries in search_log, which searches take into account until a
 * maintenance step folds them into the lists or rebuilds the lists. Further tests pin the format
 * of the lists, their encoding and sealing, the result of a threaded build, and the return from a
 * damaged or missing index.
 */
#include "fixturecatalogue.h"
#include "likereference.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/cataloguewriter.h"
#include "store/databaseerror.h"
#include "store/likepattern.h"
#include "store/postinglist.h"
#include "store/scriptconverter.h"
#include "store/searchindex.h"
#include "store/simplifier.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <sqlite3.h>

using SearchIndex::Column;

namespace {

// The columns the index covers, three of poems and one of authors. The modes below are the store's
// view of the same search, where the author mode lists poems and not authors.
constexpr Column kColumns[] = {Column::Title, Column::Text, Column::Notes, Column::AuthorName};
constexpr SearchMode kModes[] = {SearchMode::Title, SearchMode::Text, SearchMode::Author, SearchMode::Notes};

using LikeReference::columnName;
using LikeReference::tableOf;

// What the plain query answers: the reference every search is held to.
PostingList::Ids likeRows(sqlite::Database &db, Column column, const QString &text)
{
    return LikeReference::rows(db, column, text);
}

qint64 scalar(sqlite::Database &db, const QString &sql)
{
    auto statement = db.prepare(sql);
    return statement.step() ? statement.integer(0) : 0;
}

// Every value of the searched columns, to draw search texts from.
QStringList searchedTexts(sqlite::Database &db)
{
    QStringList texts;
    for (const Column column : kColumns) {
        // Only values stored as text are drawn, so NULLs, numbers and blobs never become search
        // texts. Column and table names cannot be bound as parameters and are put into the SQL
        // itself.
        auto statement
            = db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE typeof(%1) = 'text'").arg(columnName(column), tableOf(column)));
        while (statement.step())
            texts << statement.text(0);
    }
    return texts;
}

// A search text as a reader might type one: a piece of one to eight
// characters of a real value, sometimes with a "_" or "%" in or around it,
// with its ASCII letters in another case, or with a character added that
// makes it find nothing.
QString randomSearchText(QRandomGenerator &random, const QStringList &texts)
{
    // Works on whole code points, so a character outside the BMP is never cut into half a
    // surrogate pair.
    const QList<uint> source = texts.at(random.bounded(int(texts.size()))).toUcs4();
    if (source.isEmpty())
        return QStringLiteral("月");
    const int length = std::min(1 + random.bounded(8), int(source.size()));
    // The bound counts the starts at which the piece still fits. A value of 10 characters with a
    // length of 8 gives bounded(3), so a start of 0, 1 or 2.
    const int start = random.bounded(int(source.size()) - length + 1);
    QList<uint> chars = source.mid(start, length);
    // With 0 this is the index of an existing character, for replacing one. With 1 the end counts
    // too, so an insertion may also come after the last character.
    const auto at = [&](int extra) { return random.bounded(int(chars.size()) + extra); };
    // Seven of the twelve numbers change the piece. The other five fall to default and leave it as
    // it was drawn, so plain pieces remain the most frequent kind.
    switch (random.bounded(12)) {
    case 0:
        chars[at(0)] = U'_';
        break;
    case 1:
        chars.insert(at(1), U'%');
        break;
    case 2:
        chars.prepend(U'_');
        break;
    case 3:
        chars.append(U'_');
        break;
    case 4:
        // Adds a random ideograph from U+4E00 to U+9DFF. Next to a real piece it mostly makes a
        // text that no value contains, but it may by chance find something.
        chars.append(0x4E00 + uint(random.bounded(0x5000)));
        break;
    case 5:
        chars[at(0)] = U'%';
        break;
    // Swaps upper and lower case, which must not change what is found for ASCII letters. It
    // returns at once because the result is already a string and not a list of code points.
    case 6: {
        QString flipped;
        for (const QChar c : QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), chars.size()))
            flipped += c.isUpper() ? c.toLower() : c.toUpper();
        return flipped;
    }
    default:
        break;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()), chars.size());
}

// Texts that reach every path of the search: single characters, pairs with
// and without lists of their own, punctuation, only wildcards, ASCII in
// either case, and texts that find nothing.
const QStringList &edgeTexts()
{
    static const QStringList texts = {
        QStringLiteral("月"),
        QStringLiteral("明月"),
        QStringLiteral("春风得意"),
        QStringLiteral("床前明月光"),
        QStringLiteral("白日依山_"),
        QStringLiteral("明月_时"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("__"),
        QStringLiteral("%%"),
        QStringLiteral("_%_"),
        QStringLiteral("月，"),
        QStringLiteral("，"),
        QStringLiteral("\r\n"),
        QStringLiteral("moon"),
        QStringLiteral("MOON"),
        QStringLiteral("mO%n"),
        QStringLiteral("Ab"),
        QStringLiteral("23"),
        QStringLiteral("3.5"),
        QStringLiteral("\uFFFD"),
        QStringLiteral("A"),
        QStringLiteral("𠀀"),
        QStringLiteral("电脑手机"),
        QStringLiteral("'"),
        QStringLiteral("月%月%月"),
        QString(300, QLatin1Char('x')),
    };
    return texts;
}

// The index's format, pinned: the version a catalogue records with its
// index, and a digest of the lists the golden catalogue gets. A change to the
// list keys, the hashes, the sizes that shape the lists or their encoding
// changes the digest, and must come with a new version (in searchindex.cpp),
// so that catalogues indexed before are indexed anew.
const QString kGoldenVersion
    = QStringLiteral("5 elias-fano sealed pairs 256 buckets 4096 8192 1024 1024 separators 1 gone list rowid guarded lengths 8");
const QByteArray kGoldenDigest = "752ebefa3e1c3c8373d4628ea9b63384088ade5f2d104ee05e9bd4000dd7d247";

// A fixed small catalogue: three authors, 320 poems whose texts are drawn
// by arithmetic from a few characters (every one begins with a pair, so that
// pair has a list of its own at the default size), and the values that are
// not plain text.
void writeGoldenCatalogue(const QString &path)
{
    // Nothing here may depend on chance, on the time or on the fixture, because the digest above
    // is taken from the lists of exactly these rows. Changing a single value means a new digest
    // even though the format is the same.
    auto db = Catalogue::create(path);
    sqlite::Transaction transaction(*db);
    CatalogueWriter writer(*db);
    const QString era = writer.addEra(QStringLiteral("唐"));
    const QStringList authors = {writer.addAuthor(QStringLiteral("李白"), era), writer.addAuthor(QStringLiteral("杜甫"), era),
        writer.addAuthor(QStringLiteral("Su Shi"), era)};
    const QString alphabet = QStringLiteral("春江花月夜山水风云雨雪，。aB1");
    for (int poem = 0; poem < 320; ++poem) {
        QString text = QStringLiteral("明月");
        // Poem 0 gets four characters after the opening pair: the sums 0, 14, 54 and 120 leave 0,
        // 14, 6 and 8 when divided by the 16 characters, which gives 明月春B水云. Other poems get up to
        // 26 characters this way.
        for (int i = 0; i < 4 + poem % 23; ++i)
            text += alphabet.at((poem * 7 + i * i * 13 + i) % alphabet.size());
        // One to five characters starting at one of the first nine. The furthest end is 8 + 5 =
        // 13, within the 16, so no title is cut short.
        const QString title = alphabet.mid(poem % 9, 1 + poem % 5);
        // Each fourth poem has a null string for its notes. Of the others, those whose number
        // divides by 6 get an empty piece and the rest the last one to five characters of their
        // text.
        writer.addPoem(authors.at(poem % 3), title, text, poem % 4 == 0 ? QString() : text.right(poem % 6));
    }
    // Written as SQL because the writer takes only text: NULL, numbers, a blob, malformed UTF-8
    // and a NUL inside a value. They refer to the authors by the ids 1 and 2.
    db->execute(
        QStringLiteral("INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', NULL, 12345, 3.5);"
                       "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', '', X'E69C88', CAST(X'F888808080E69C88' AS TEXT));"
                       "INSERT INTO shici (zzid, Title, Text, js) VALUES ('2', CAST(X'41004243' AS TEXT), '𠀀月𠀀', NULL);"
                       "INSERT INTO zuozhe (zz, niandaiid) VALUES (NULL, '1');"));
    transaction.commit();
}

// A digest of every list, key and bytes, in key order.
QByteArray listsDigest(sqlite::Database &db)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto lists = db.prepare(QStringLiteral("SELECT id, ids FROM search_lists ORDER BY id"));
    while (lists.step()) {
        const QByteArray bytes = lists.blob(1).toByteArray();
        // The key and the length go in before the bytes. Without them, bytes that move from the
        // end of one list to the start of the next would give the same digest.
        hash.addData(QByteArray(QByteArray::number(lists.integer(0)) + ':' + QByteArray::number(bytes.size()) + ':'));
        hash.addData(bytes);
    }
    return hash.result().toHex();
}

// Sizes small enough that the fixture's few hundred poems get what only a
// whole corpus gets at the format's own sizes: pairs with lists of their
// own beside the shared lists, and a build in several passes.
SearchIndex::BuildSizes fixtureSizes()
{
    // The members not set here keep the format's own values, so only these two differ from a real
    // build.
    SearchIndex::BuildSizes sizes;
    sizes.ownPairRows = 6;
    sizes.idsPerPass = 5000;
    return sizes;
}
const SearchIndex::BuildSizes kFixtureSizes = fixtureSizes();

// Another program changes more rows than the log holds before it is folded
// in: it adds to every poem's notes, and copies the first rows under new
// ids the lists can hold. Returns the rows the log then holds.
qint64 changeManyRows(sqlite::Database &db, const QString &notes)
{
    // In SQL, NULL joined with a text is NULL, so without coalesce the poems without notes would
    // stay without them and not be found by the added text.
    auto update = db.prepare(QStringLiteral("UPDATE shici SET js = coalesce(js, '') || ?"));
    update.bind(1, notes);
    update.step();
    // The range keeps the copy from taking the rows with a negative or a huge id, and sets an
    // upper end to the rows copied. Poem 7 is copied to 100007.
    db.execute(QStringLiteral("INSERT INTO shici (id, zzid, Title, Text, js)"
                              " SELECT id + 100000, zzid, Title, Text, js FROM shici WHERE id BETWEEN 1 AND 99999"));
    return scalar(db, QStringLiteral("SELECT count(*) FROM search_log"));
}

} // namespace

class TestSearchIndex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsReadBackWhatWasWritten_data();
    void listsReadBackWhatWasWritten();
    void damagedListsAreRefused();
    void formatIsPinnedToItsVersion_data();
    void formatIsPinnedToItsVersion();
    void workersMakeTheListsOfOneThread_data();
    void workersMakeTheListsOfOneThread();
    void charactersAreReadAsLikeReadsThem_data();
    void charactersAreReadAsLikeReadsThem();
    void answersAsLikeForRandomTexts_data();
    void answersAsLikeForRandomTexts();
    void storeSearchAnswersAsThePlainQueries();
    void staysCurrentAfterEachWrite_data();
    void staysCurrentAfterEachWrite();
    void staysCurrentUnderRandomWrites();
    void longLogIsFoldedOrRebuilt();
    void catalogueWithoutIndexIsIndexedOnOpen_data();
    void catalogueWithoutIndexIsIndexedOnOpen();
    void readOnlyCatalogueWithoutIndexSearchesWithLike();
    void wildcardsAloneAnswerAsLikeWithoutAScan_data();
    void wildcardsAloneAnswerAsLikeWithoutAScan();
    void damagedOrStaleIndexNeverAnswersUnlikeLike_data();
    void damagedOrStaleIndexNeverAnswersUnlikeLike();
    void traditionalTextFindsSimplifiedCatalogue_data();
    void traditionalTextFindsSimplifiedCatalogue();

private:
    // Checks that the index answers as LIKE for each text on each column.
    void checkAgainstLike(const QStringList &texts, const char *when);

    // Holds the fixture for the whole run. Tests only copy from it and never open it for writing
    // after initTestCase.
    QTemporaryDir m_dir;
    QString m_fixtureCatalogue;
    // The folder of the running test. It is declared before m_db, so that on destruction the
    // connection closes first and the file can be removed; cleanup keeps the same order.
    std::unique_ptr<QTemporaryDir> m_work;
    // Plays two parts: the connection that asks the plain queries, and another program that writes
    // without the store. The program's own connection is CatalogueConnection.
    std::unique_ptr<sqlite::Database> m_db;
};

void TestSearchIndex::initTestCase()
{
    m_fixtureCatalogue = m_dir.filePath(QStringLiteral("fixture.DLL"));
    writeFixtureCatalogue(m_fixtureCatalogue);
    // A failed check inside the helper returns only from the helper, so its failure has to be
    // looked for here before the file is used.
    if (QTest::currentTestFailed())
        return;

    // Values the poems do not have: ASCII in both cases, NULLs, numbers, a
    // blob, malformed UTF-8, a NUL inside, characters outside the BMP,
    // wildcards, and rows whose ids a list cannot hold.
    auto db = Catalogue::open(m_fixtureCatalogue);
    db->execute(QStringLiteral(
        "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', 'Moon Over the River', 'The MOON, the moon.', 'ab AB Ab');"
        "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', 'moonless', NULL, NULL);"
        "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', 'numbers', 12345, 3.5);"
        "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', 'blob', X'E69C88', X'41');"
        "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', CAST(X'E641E69C88' AS TEXT), CAST(X'80C080EDA080' AS TEXT),"
        " CAST(X'F888808080E69C88' AS TEXT));"
        "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', CAST(X'41004243' AS TEXT), '𠀀月𠀀', '');"
        "INSERT INTO shici (id, zzid, Title, Text, js) VALUES (-5, '1', '负月', '月明', '');"
        "INSERT INTO shici (id, zzid, Title, Text, js) VALUES (3000000000, '1', '大月', '明月', NULL);"
        "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', '百分_之%', '明月%照_人，50%', '注_1：%d%%');"
        "INSERT INTO zuozhe (zz, niandaiid) VALUES ('Li Bai', '1');"
        "INSERT INTO zuozhe (zz, niandaiid) VALUES (NULL, '1');"
        "INSERT INTO zuozhe (zz, niandaiid) VALUES ('李_白%', '1');"
        // Empty and short values, and values about the longest length list.
        "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', '', 'a', 'ab');"
        "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', '月', '', NULL);"
        "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', '一二三四五六七', '一二三四五六七八', '一二三四五六七八九');"
        "INSERT INTO zuozhe (zz, niandaiid) VALUES ('', '1');"));
    // Built once here, after the odd values are in, so the copies start with a current index that
    // has both pairs with lists of their own and shared lists.
    SearchIndex::build(*db, {}, kFixtureSizes);
}

void TestSearchIndex::init()
{
    // Each test works on its own copy; the writes of one never reach another.
    m_work = std::make_unique<QTemporaryDir>();
    const QString path = m_work->filePath(QString::fromUtf16(kCatalogueFileName));
    QVERIFY(QFile::copy(m_fixtureCatalogue, path));
    // Opened separately from the store's connection on the same file, so each sees only what the
    // other has committed.
    m_db = Catalogue::open(path);
    CatalogueConnection = Catalogue::open(path);
}

void TestSearchIndex::cleanup()
{
    // The result sets read through the connection and are let go before it. Then both connections
    // close, and the folder goes last because some platforms cannot delete a file that is open.
    SharedRecordset.reset();
    PoemRecordset.reset();
    BiographyRecordset.reset();
    CatalogueConnection.reset();
    m_db.reset();
    m_work.reset();
}

void TestSearchIndex::checkAgainstLike(const QStringList &texts, const char *when)
{
    // Search is meant for an index that is current, so this comes first. A failure here or below
    // returns only to the caller, which runs on, while the test is still recorded as failed.
    QVERIFY(SearchIndex::isCurrent(*m_db));
    for (const QString &text : texts) {
        for (const Column column : kColumns) {
            const PostingList::Ids expected = likeRows(*m_db, column, text);
            const PostingList::Ids found = SearchIndex::search(*m_db, column, text);
            // Element by element: QList's == hands memcmp a null pointer
            // for two empty lists of which one has storage.
            if (!std::ranges::equal(found, expected)) {
                QFAIL(qPrintable(QStringLiteral("%1: \"%2\" in %3: %4 rows, LIKE finds %5")
                                     .arg(QString::fromLatin1(when), text, columnName(column))
                                     .arg(found.size())
                                     .arg(expected.size())));
            }
        }
    }
}

void TestSearchIndex::listsReadBackWhatWasWritten_data()
{
    QTest::addColumn<QList<qint64>>("ids");
    QList<qint64> dense;
    QList<qint64> sparse;
    QList<qint64> mixed;
    QRandomGenerator random(7);
    for (qint64 id = 1; id <= 5000; ++id)
        dense << id;
    // Steps of 1 to 1000000 ids, so gaps of very different widths occur. Stopping a million short
    // of the largest id keeps the last step from going past what a list can hold.
    for (qint64 id = 1; id < PostingList::kMaxId - 1000000; id += 1 + random.bounded(1000000))
        sparse << id;
    // The inner draw picks the kind of step: half of them are 1 to 3 and make dense stretches, the
    // others go up to 5000 and leave gaps.
    for (qint64 id = 3; id < 400000; id += 1 + random.bounded(random.bounded(2) ? 3 : 5000))
        mixed << id;
    QTest::newRow("empty") << QList<qint64> {};
    QTest::newRow("one") << QList<qint64> {1};
    QTest::newRow("the last id a list holds") << QList<qint64> {1, PostingList::kMaxId};
    QTest::newRow("every id") << dense;
    QTest::newRow("far apart") << sparse;
    QTest::newRow("runs and gaps") << mixed;
}

void TestSearchIndex::listsReadBackWhatWasWritten()
{
    QFETCH(QList<qint64>, ids);
    // The test data are 64-bit numbers, while the list has its own type for ids. The copy is where
    // they are brought to it, so the rows must stay within 1 and kMaxId.
    const PostingList::Ids list(ids.begin(), ids.end());
    const QByteArray bytes = PostingList::encode(list);
    PostingList::Ids decoded;
    QVERIFY(PostingList::decode(bytes, decoded));
    QCOMPARE(decoded, list);
    QCOMPARE(PostingList::count(bytes), qint64(list.size()));

    // The list built id by id must have the same bytes as the one encoded at once, not merely the
    // same ids. The digests of whole builds could not be compared otherwise.
    PostingList::Builder builder;
    for (const qint64 id : list)
        builder.append(id);
    QCOMPARE(builder.finish(), bytes);
    // Elias-Fano: about 2 + log2(last / count) bits an id.
    if (list.size() > 100) {
        // For the 5000 consecutive ids, last and count are equal, the logarithm is 0 and the limit
        // is 3.5 bits an id, or about 2187 bytes in all. Short lists are left out because the
        // fixed part would outweigh the ids.
        const double bitsPerId = double(bytes.size()) * 8 / double(list.size());
        QVERIFY2(bitsPerId < 3.5 + std::log2(double(list.back()) / double(list.size())), qPrintable(QString::number(bitsPerId)));
    }
}

void TestSearchIndex::damagedListsAreRefused()
{
    PostingList::Ids list;
    // The gap follows from the id itself: 5, 11, 23, 47 and so on, with steps from 1 to 97. The
    // list is the same on each run without a random generator.
    for (qint64 id = 5; id < 40000; id += 1 + id % 97)
        list << id;
    const QByteArray bytes = PostingList::encode(list);
    // Reused by all the calls below. A refused list has to leave it empty, so that a caller who
    // ignored the result could not go on with some of the ids.
    PostingList::Ids ids;
    // Cut short, lengthened, or an empty value: never a list.
    for (qsizetype size = 0; size < bytes.size(); ++size)
        QVERIFY2(!PostingList::decode(bytes.first(size), ids) && ids.isEmpty(), qPrintable(QString::number(size)));
    // One byte too many is refused although the ids before it are complete: the length has to fit
    // the content exactly.
    QVERIFY(!PostingList::decode(QByteArray(bytes).append(char(0)), ids));
    // The same five bytes that the HugeCounts harm puts before each list. The count they make must
    // be found impossible for the few bytes that follow, instead of being believed.
    QVERIFY(!PostingList::decode(QByteArray("\xFF\xFF\xFF\xFF\x0F").append(bytes), ids));

    // Sealed: any bit changed, or the list of another key, is told.
    const quint64 key = 0x123456789ull;
    const QByteArray sealed = PostingList::seal(key, bytes);
    QByteArrayView inside;
    QVERIFY(PostingList::unseal(key, sealed, inside));
    QCOMPARE(inside, QByteArrayView(bytes));
    // The key is part of the seal, so the bytes of a valid list are refused under the key of
    // another. That is what shows lists which have changed places.
    QVERIFY(!PostingList::unseal(key + 1, sealed, inside));
    QVERIFY(!PostingList::unseal(key, sealed.first(sealed.size() - 1), inside));
    for (qsizetype bit = 0; bit < sealed.size() * 8; ++bit) {
        QByteArray flipped = sealed;
        // Bit 13, for example, is in byte 1 with the mask 1 << 5. Each bit is tried on a fresh
        // copy, the seal's own bits included, so a single changed bit anywhere must be noticed.
        flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        QVERIFY2(!PostingList::unseal(key, flipped, inside), qPrintable(QString::number(bit)));
    }
}

void TestSearchIndex::formatIsPinnedToItsVersion_data()
{
    QTest::addColumn<quint32>("ownPairRows");
    QTest::addColumn<qint64>("idsPerPass");
    QTest::addColumn<bool>("golden"); // the lists are the format's own

    const SearchIndex::BuildSizes sizes;
    QTest::newRow("the format's sizes") << sizes.ownPairRows << sizes.idsPerPass << true;
    // A pass of 200 ids only limits how much is gathered at a time. The lists that come out must
    // be the same, so this row expects the golden digest as well.
    QTest::newRow("a pass for every few rows") << sizes.ownPairRows << qint64(200) << true;
    // With a threshold of 2 more pairs get a list of their own, so the digest must differ. The
    // searches must still answer as LIKE does.
    QTest::newRow("pairs in two rows have their own list") << quint32(2) << sizes.idsPerPass << false;
    QTest::newRow("both") << quint32(2) << qint64(200) << false;
}

void TestSearchIndex::formatIsPinnedToItsVersion()
{
    QFETCH(quint32, ownPairRows);
    QFETCH(qint64, idsPerPass);
    QFETCH(bool, golden);

    const QString path = m_work->filePath(QStringLiteral("golden.DLL"));
    writeGoldenCatalogue(path);
    // Replaces the connection that init opened on the fixture's copy, because the reference
    // comparison below goes through this one. cleanup closes it like the other.
    CatalogueConnection = Catalogue::open(path);
    SearchIndex::BuildSizes sizes;
    sizes.ownPairRows = ownPairRows;
    sizes.idsPerPass = idsPerPass;
    SearchIndex::build(*CatalogueConnection, {}, sizes);
    QVERIFY(SearchIndex::isCurrent(*CatalogueConnection));

    // Compared before the digest, so a changed version is reported as such. When the lists change,
    // both constants must be renewed together.
    QCOMPARE(SearchIndex::formatVersion(), kGoldenVersion);
    const QByteArray digest = listsDigest(*CatalogueConnection);
    if (golden)
        QCOMPARE(digest, kGoldenDigest);
    else
        QVERIFY(digest != kGoldenDigest);

    QStringList texts = edgeTexts();
    // Pairs and runs from the golden alphabet are added, since many of the edge texts find nothing
    // in this small catalogue. 明月 begins each of the 320 poems, and b1 checks that case is folded.
    texts << QStringLiteral("明月") << QStringLiteral("春江") << QStringLiteral("月夜") << QStringLiteral("江花月")
          << QStringLiteral("aB") << QStringLiteral("b1") << QStringLiteral("Su");
    for (const QString &text : std::as_const(texts)) {
        const QString differs = LikeReference::disagreement(*CatalogueConnection, text);
        QVERIFY2(differs.isEmpty(), qPrintable(text + QStringLiteral(": ") + differs));
    }
}

void TestSearchIndex::workersMakeTheListsOfOneThread_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("formatSizes");
    for (const int threads : {2, 3, 5}) {
        QTest::addRow("%d threads, several passes", threads) << threads << false;
        QTest::addRow("%d threads, the format's sizes", threads) << threads << true;
    }
}

void TestSearchIndex::workersMakeTheListsOfOneThread()
{
    QFETCH(int, threads);
    QFETCH(bool, formatSizes);

    // Batches of a few rows, so that every worker takes many of them and
    // each list is merged from the workers' shares.
    SearchIndex::BuildSizes sizes = formatSizes ? SearchIndex::BuildSizes() : kFixtureSizes;
    sizes.rowsPerBatch = 7;
    // The build with one thread comes first and gives the reference. Building again on the same
    // catalogue replaces all of the lists, so the second digest holds nothing of the first build.
    sizes.threads = 1;
    SearchIndex::build(*m_db, {}, sizes);
    const QByteArray alone = listsDigest(*m_db);
    sizes.threads = threads;
    SearchIndex::build(*m_db, {}, sizes);
    QVERIFY(SearchIndex::isCurrent(*m_db));
    // Which worker gets which batch changes from run to run, yet the lists must agree byte for
    // byte. The ids of a list must therefore be brought back into order when the shares are
    // merged.
    QCOMPARE(listsDigest(*m_db), alone);
}

void TestSearchIndex::charactersAreReadAsLikeReadsThem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<uint>>("chars");
    QTest::newRow("ASCII, folded") << QByteArray("aB") << QList<uint> {U'a', U'b'};
    QTest::newRow("three bytes") << QByteArray("\xE6\x9C\x88") << QList<uint> {0x6708};
    QTest::newRow("four bytes") << QByteArray("\xF0\xA0\x80\x80") << QList<uint> {0x20000};
    // The literal is split because A is a hexadecimal digit and would be read as part of the
    // escape. The lead byte has no continuation byte after it, so it reads as U+FFFD, and the A is
    // then read by itself and folded.
    QTest::newRow("lead byte cut short") << QByteArray("\xE6"
                                                       "A")
                                         << QList<uint> {0xFFFD, U'a'};
    // A continuation byte without a lead byte stands for its own value here and is not replaced by
    // U+FFFD.
    QTest::newRow("stray continuation byte") << QByteArray("\x80") << QList<uint> {0x80};
    // The two bytes come to 0, a value that needs only one byte. Longer spellings of such small
    // values are replaced, so they cannot pass for the ASCII character or for the end of the text.
    QTest::newRow("overlong") << QByteArray("\xC0\x80") << QList<uint> {0xFFFD};
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QList<uint> {0xFFFD};
    // Nothing stops at the end of Unicode. The first byte adds nothing to the value, and 0x88
    // brings 8, which three more bytes shift by 18 bits: 8 times 262144 is 0x200000.
    QTest::newRow("past Unicode") << QByteArray("\xF8\x88\x80\x80\x80") << QList<uint> {0x200000};
    // The length is given because the constructor would otherwise stop at the NUL itself and the
    // case would not be tested.
    QTest::newRow("ends at a NUL") << QByteArray("A\0B", 3) << QList<uint> {U'a'};
    // The bytes make 3 times 64 plus 4, which is 0xC4. LIKE ignores case for ASCII letters only,
    // so the capital has to stay.
    QTest::newRow("Latin-1 letters are not folded") << QByteArray("\xC3\x84") << QList<uint> {0xC4};
}

void TestSearchIndex::charactersAreReadAsLikeReadsThem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<uint>, chars);
    const std::vector<Like::Char> read = Like::characters(bytes);
    QCOMPARE(QList<uint>(read.begin(), read.end()), chars);

    // SQLite agrees on the count: the value is LIKE exactly that many "_".
    auto like = m_db->prepare(QStringLiteral("SELECT CAST(?1 AS TEXT) LIKE ?2, CAST(?1 AS TEXT) LIKE ?3"));
    // Bound as bytes and turned into text by the query's CAST, so that SQLite gets the malformed
    // sequences unchanged. A QString would already have replaced them.
    like.bind(1, QVariant(bytes));
    like.bind(2, QString(chars.size(), QLatin1Char('_')));
    // Each "_" stands for exactly one character. The pattern of the expected length must match and
    // the one that is longer by one must not, which together pin the count.
    like.bind(3, QString(chars.size() + 1, QLatin1Char('_')));
    QVERIFY(like.step());
    QCOMPARE(like.integer(0), 1);
    QCOMPARE(like.integer(1), 0);
}

void TestSearchIndex::answersAsLikeForRandomTexts_data()
{
    QTest::addColumn<quint32>("ownPairRows");
    QTest::addColumn<qint64>("idsPerPass");
    QTest::newRow("pairs with lists of their own, several passes") << kFixtureSizes.ownPairRows << kFixtureSizes.idsPerPass;
    const SearchIndex::BuildSizes sizes;
    QTest::newRow("the format's sizes") << sizes.ownPairRows << sizes.idsPerPass;
}

void TestSearchIndex::answersAsLikeForRandomTexts()
{
    QFETCH(quint32, ownPairRows);
    QFETCH(qint64, idsPerPass);
    SearchIndex::BuildSizes sizes;
    sizes.ownPairRows = ownPairRows;
    sizes.idsPerPass = idsPerPass;
    // Replaces the index that came with the copy. The data and the seed are the same for both
    // rows, so both sizes answer the same questions.
    SearchIndex::build(*m_db, {}, sizes);

    QRandomGenerator random(20241215);
    const QStringList texts = searchedTexts(*m_db);
    QStringList queries = edgeTexts();
    // With the 27 edge texts this makes 627, each asked on four columns, so 2508 searches are
    // compared for each row of data.
    for (int i = 0; i < 600; ++i)
        queries << randomSearchText(random, texts);
    checkAgainstLike(queries, "real poems");
}

void TestSearchIndex::storeSearchAnswersAsThePlainQueries()
{
    // The store's search, author mode with its poems author by author, the
    // conversion of the text and a poem without a title included.
    m_db->execute(QStringLiteral("UPDATE shici SET Title = NULL WHERE Title = 'moonless'"));
    QRandomGenerator random(99);
    const QStringList texts = searchedTexts(*m_db);
    QStringList queries = edgeTexts();
    for (int i = 0; i < 150; ++i)
        queries << randomSearchText(random, texts);
    for (const QString &text : std::as_const(queries)) {
        for (const SearchMode mode : kModes) {
            // Both lists are made anew for each mode, and whatever a search adds before it fails
            // stays in them. A failure must therefore come at the same point in both.
            QList<CatalogueId> found;
            QList<CatalogueId> expected;
            bool foundFailed = false;
            bool expectedFailed = false;
            try {
                CatalogueStore::searchPoems(mode, text, found);
            } catch (const DatabaseError &) {
                foundFailed = true;
            }
            try {
                // searchPoems converts the text itself, but the plain query takes it as it is. The
                // conversion is done here, so that both look for the same characters.
                CatalogueStore::searchPoemsWithLike(mode, Simplifier::toSimplified(text), expected);
            } catch (const DatabaseError &) {
                expectedFailed = true;
            }
            // The plain query may fail too, for instance on a poem that cannot be read. The index
            // must then fail likewise and not hide the row, so two failures with the same hits
            // count as agreement.
            if (!std::ranges::equal(found, expected) || foundFailed != expectedFailed)
                QFAIL(qPrintable(QStringLiteral("\"%1\" by mode %2: %3 hits, the plain queries %4")
                                     .arg(text)
                                     .arg(int(mode))
                                     .arg(found.size())
                                     .arg(expected.size())));
        }
    }
}

// What another program may do to the index or behind its back.
enum class Harm {
    ListsEmptied,
    ListsDeleted,
    JunkOverLists,
    JunkThenLongLog,
    HugeCounts,
    ListsOfOtherKeys,
    RowIdChanged,
    TriggersDroppedAround,
};

// From AddPoem to AddEra the store writes, the three Recordset values go through a result set of
// the program, and the last three are statements on the other connection that know nothing of the
// index.
enum class Write {
    AddPoem,
    UpdatePoem,
    DeletePoem,
    DeleteAuthor,
    SetFavourite,
    AddAuthor,
    AddEra,
    RecordsetAddNew,
    RecordsetUpdate,
    RecordsetDelete,
    OtherConnection,
    InsertOrReplace,
    ChangeOfId,
};

void TestSearchIndex::staysCurrentAfterEachWrite_data()
{
    QTest::addColumn<Write>("write");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Column>("column");
    QTest::addColumn<int>("change"); // how many more rows LIKE finds after the write

    QTest::newRow("new poem") << Write::AddPoem << QStringLiteral("鲲鹏") << Column::Text << 1;
    QTest::newRow("poem edited") << Write::UpdatePoem << QStringLiteral("鲲鹏") << Column::Notes << 1;
    QTest::newRow("poem deleted") << Write::DeletePoem << QStringLiteral("床前明月光") << Column::Text << -1;
    // The number of poems the author has with this text is not fixed, so here the -1 only stands
    // for fewer. The check after the write does not use it.
    QTest::newRow("author deleted") << Write::DeleteAuthor << QStringLiteral("月") << Column::Text << -1;
    QTest::newRow("favourite marked") << Write::SetFavourite << QStringLiteral("月") << Column::Text << 0;
    QTest::newRow("new author") << Write::AddAuthor << QStringLiteral("鲲鹏") << Column::AuthorName << 1;
    // Era names are not among the searched columns, so the count stays the same. The row shows
    // that writing elsewhere does not disturb the index.
    QTest::newRow("new era") << Write::AddEra << QStringLiteral("鲲鹏") << Column::AuthorName << 0;
    QTest::newRow("row added through a result set") << Write::RecordsetAddNew << QStringLiteral("鲲鹏") << Column::Title << 1;
    QTest::newRow("row changed through a result set") << Write::RecordsetUpdate << QStringLiteral("鲲鹏") << Column::Title << 1;
    QTest::newRow("row deleted through a result set")
        << Write::RecordsetDelete << QStringLiteral("静夜思") << Column::Title << -1;
    QTest::newRow("another connection") << Write::OtherConnection << QStringLiteral("鲲鹏") << Column::Text << 1;
    // The row with this text is replaced by one whose text lacks it, so one hit goes although no
    // DELETE was given.
    QTest::newRow("insert or replace") << Write::InsertOrReplace << QStringLiteral("床前明月光") << Column::Text << -1;
    QTest::newRow("id changed") << Write::ChangeOfId << QStringLiteral("床前明月光") << Column::Text << 0;
}

void TestSearchIndex::staysCurrentAfterEachWrite()
{
    QFETCH(Write, write);
    QFETCH(QString, text);
    QFETCH(Column, column);
    QFETCH(int, change);

    // One well-known poem serves all the writes that need an existing row. The number of rows the
    // plain query finds is taken before the write, so that only the difference has to be known in
    // advance.
    const qint64 poem = scalar(*m_db, QStringLiteral("SELECT id FROM shici WHERE Text LIKE '%床前明月光%'"));
    const qint64 author = scalar(*m_db, QStringLiteral("SELECT zzid FROM shici WHERE id = %1").arg(poem));
    const qint64 before = qint64(likeRows(*m_db, column, text).size());
    switch (write) {
    case Write::AddPoem:
        CatalogueStore::addPoem(author, QStringLiteral("逍遥游"), QStringLiteral("北冥有鱼，化而为鲲鹏。"), QString());
        break;
    case Write::UpdatePoem:
        QVERIFY(CatalogueStore::updatePoem(poem, QStringLiteral("静夜思"), QStringLiteral("床前明月光"), QStringLiteral("鲲鹏")));
        break;
    case Write::DeletePoem:
        QVERIFY(CatalogueStore::deletePoem(poem));
        break;
    case Write::DeleteAuthor:
        CatalogueStore::deleteAuthor(author);
        break;
    case Write::SetFavourite:
        QVERIFY(CatalogueStore::setFavourite(poem, true));
        QVERIFY(CatalogueStore::favouriteIds().contains(poem));
        break;
    case Write::AddAuthor:
        CatalogueStore::addAuthor(1, QStringLiteral("鲲鹏子"), QStringLiteral("逍遥"));
        break;
    case Write::AddEra:
        CatalogueStore::addEra(QStringLiteral("鲲鹏"));
        break;
    case Write::RecordsetAddNew: {
        // The query is expected to find nothing, because it is only the way to the table. AddNew
        // starts the row, setField fills it, and Update writes it. The braces close the result set
        // before the checks begin.
        auto rs = OpenRecordset(*CatalogueConnection, Queries::poemByTitle(QStringLiteral("鲲鹏")));
        rs->AddNew();
        rs->setField(QStringLiteral("zzid"), QString::number(author));
        rs->setField(QStringLiteral("Title"), QStringLiteral("鲲鹏"));
        rs->Update();
        break;
    }
    case Write::RecordsetUpdate: {
        auto rs = OpenRecordset(*CatalogueConnection, Queries::poem(QString::number(poem)));
        rs->setField(QStringLiteral("title"), QStringLiteral("鲲鹏之歌"));
        rs->Update();
        break;
    }
    case Write::RecordsetDelete: {
        auto rs = OpenRecordset(*CatalogueConnection, Queries::poem(QString::number(poem)));
        rs->Delete();
        break;
    }
    case Write::OtherConnection:
        m_db->execute(QStringLiteral("UPDATE shici SET Text = Text || '鲲鹏' WHERE id = %1").arg(poem));
        break;
    case Write::InsertOrReplace:
        // REPLACE removes the old row without firing delete triggers unless recursive triggers are
        // turned on. The old text must then be dropped from the answers on the strength of the
        // insert alone.
        m_db->execute(
            QStringLiteral("INSERT OR REPLACE INTO shici (id, zzid, Title, Text) VALUES (%1, '%2', '静夜思', '举头望山月')")
                .arg(poem)
                .arg(author));
        break;
    case Write::ChangeOfId:
        // The text stays and the row moves, so the number of hits is the same but one id differs.
        // Both the old and the new id have to be noted, or the index would still return the old
        // one.
        m_db->execute(QStringLiteral("UPDATE OR REPLACE shici SET id = 77777 WHERE id = %1").arg(poem));
        break;
    }
    const qint64 after = qint64(likeRows(*m_db, column, text).size());
    if (write == Write::DeleteAuthor)
        QVERIFY(after < before); // every poem of the author went
    else
        QCOMPARE(after - before, qint64(change));
    checkAgainstLike({text, QStringLiteral("月"), QStringLiteral("明月"), QStringLiteral("静夜思"), QStringLiteral("鲲"),
                         QStringLiteral("_鹏")},
        "after the write");
}

void TestSearchIndex::staysCurrentUnderRandomWrites()
{
    QRandomGenerator random(4242);
    const QStringList texts = searchedTexts(*m_db);
    const auto someText = [&] { return texts.at(random.bounded(int(texts.size()))); };
    // A row at or after a random id, so the same seed makes the same writes.
    const auto someRow = [&](const QString &table) {
        // The id drawn lies between 1 and the largest, so a row at or after it exists as long as
        // the largest is positive. Ids that have been deleted are simply stepped over.
        const qint64 last = scalar(*m_db, QStringLiteral("SELECT max(id) FROM ") + table);
        return scalar(*m_db,
            QStringLiteral("SELECT id FROM %1 WHERE id >= %2 ORDER BY id LIMIT 1").arg(table).arg(random.bounded(last) + 1));
    };
    const auto somePoem = [&] { return someRow(QStringLiteral("shici")); };
    const auto someAuthor = [&] { return someRow(QStringLiteral("zuozhe")); };
    // Counts the whole log, for poems and authors together. It is read on the other connection and
    // so shows only what has been committed.
    const auto logged = [&] { return scalar(*m_db, QStringLiteral("SELECT count(*) FROM search_log")); };
    bool folded = false;
    qint64 copies = 0;
    for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < 40; ++i) {
            // A write normally makes the log longer. If it is shorter afterwards, the write has
            // also folded it into the lists, which is noted at the end of the loop.
            const qint64 before = logged();
            switch (random.bounded(8)) {
            case 0:
            case 1:
                CatalogueStore::addPoem(someAuthor(), someText(), someText(), someText());
                break;
            case 2:
                // Two texts are joined, so the new value holds pairs of characters across the seam
                // that neither of them had.
                CatalogueStore::updatePoem(somePoem(), someText(), someText() + someText(), QString());
                break;
            case 3:
                CatalogueStore::deletePoem(somePoem());
                break;
            case 4:
                CatalogueStore::addAuthor(1, someText().left(4), QString());
                break;
            case 5: {
                // Another program rewrites a block of rows, and copies some
                // of the first rows under new ids the lists can hold.
                const qint64 block = random.bounded(13);
                // One of 13 remainders is chosen, so about a thirteenth of the poems change in a
                // single statement. The log thus grows by many rows at once, which the store's
                // single writes would not do.
                auto update = m_db->prepare(QStringLiteral("UPDATE shici SET js = ? WHERE id % 13 = ?"));
                update.bind(1, someText());
                update.bind(2, block);
                update.step();
                auto copy
                    = m_db->prepare(QStringLiteral("INSERT INTO shici (id, zzid, Title, Text, js) SELECT id + ?, zzid, Title,"
                                                   " Text, js FROM shici WHERE id BETWEEN 1 AND 99999 AND id % 13 = ? LIMIT 20"));
                // The offset grows by 100000 each time, and only ids below that are copied. Poem
                // 14 becomes 100014 the first time and 200014 the next, so one set of copies
                // cannot meet another.
                copy.bind(1, qint64(100000) * ++copies);
                copy.bind(2, block);
                copy.step();
                break;
            }
            case 6:
                // Carried out once in ten times, since it removes all the poems of an author. More
                // often, it would soon leave little to search.
                if (random.bounded(10) == 0)
                    CatalogueStore::deleteAuthor(someAuthor());
                break;
            default:
                m_db->execute(QStringLiteral("UPDATE zuozhe SET zz = zz || '子' WHERE id = %1").arg(someAuthor()));
                break;
            }
            folded = folded || logged() < before;
        }
        // The random texts come from values read before the first write. Some of them have gone by
        // now, so searches for what is no longer there are tested too.
        QStringList queries = edgeTexts().mid(0, 12);
        for (int i = 0; i < 40; ++i)
            queries << randomSearchText(random, texts);
        // Checked after each round of 40 writes and not only at the end, which narrows down the
        // writes that may have caused a difference.
        checkAgainstLike(queries, "after random writes");
    }
    // The log grew past its limit along the way and was folded in.
    QVERIFY(folded);
}

void TestSearchIndex::longLogIsFoldedOrRebuilt()
{
    // A few hundred changed rows are folded into the lists; tens of
    // thousands rebuild them.
    QVERIFY(changeManyRows(*m_db, QStringLiteral("乙")) > 500);
    // Called directly, because the rows were changed through m_db and no write of the store has
    // come to do this upkeep. The log must be empty afterwards and the lists must give the answers
    // alone.
    SearchIndex::maintain(*CatalogueConnection);
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT count(*) FROM search_log")), 0);
    // 月乙 joins the last old character of some notes with the one added. It is found only if the
    // pair across the seam was put into the lists.
    checkAgainstLike({QStringLiteral("乙"), QStringLiteral("月乙"), QStringLiteral("月")}, "after folding");

    // Deleted rows stay in the log, gone, and keep the lists as they were; a
    // row written again under a gone id is folded in like any other.
    const qint64 poem = scalar(*m_db, QStringLiteral("SELECT id FROM shici WHERE Text LIKE '%床前明月光%'"));
    const qint64 author = scalar(*m_db, QStringLiteral("SELECT zzid FROM shici WHERE id = %1").arg(poem));
    const qint64 deleted = scalar(*m_db, QStringLiteral("SELECT count(*) FROM shici WHERE zzid = '%1'").arg(author));
    // At least two are needed: one id is written again below, and at least one must stay deleted
    // for the counts to show anything.
    QVERIFY(deleted > 1);
    CatalogueStore::deleteAuthor(author);
    m_db->execute(QStringLiteral("INSERT INTO shici (id, zzid, Title, Text) VALUES (%1, '1', '旧题', '戊己庚')").arg(poem));
    // Touches each poem that is left, so the log is long enough again to be folded, with the
    // deleted rows among the changed ones.
    m_db->execute(QStringLiteral("UPDATE shici SET js = coalesce(js, '') || '甲'"));
    SearchIndex::maintain(*CatalogueConnection);
    // Source 0 is the poems: all that is left of them in the log are the
    // deleted ones not written again.
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT count(*) FROM search_log WHERE source = 0")), deleted - 1);
    // Equal to the count before it, so no entry without the mark is left. For an author with five
    // poems both are 4, since the fifth id is in use again.
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT count(*) FROM search_log WHERE source = 0 AND gone = 1")), deleted - 1);
    checkAgainstLike({QStringLiteral("甲"), QStringLiteral("床前明月光"), QStringLiteral("戊己"), QStringLiteral("月")},
        "after deleting an author and writing one of its ids again");

    // The recursive query makes the numbers from 1 to 21000 and a poem for each. The titles run
    // from 丙1 to 丙21000, so the shared first character finds all of them and 丁1 finds those whose
    // number begins with 1.
    m_db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 21000)"
                                 " INSERT INTO shici (zzid, Title, Text, js) SELECT '1', '丙' || i, '丁' || i, NULL FROM n"));
    SearchIndex::maintain(*CatalogueConnection);
    // A rebuild reads all rows anew, so even the entries for deleted poems, which folding had to
    // keep, are gone.
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT count(*) FROM search_log")), 0);
    checkAgainstLike({QStringLiteral("丙"), QStringLiteral("丁1"), QStringLiteral("月")}, "after rebuilding");
}

void TestSearchIndex::catalogueWithoutIndexIsIndexedOnOpen_data()
{
    QTest::addColumn<bool>("olderIndex");
    QTest::newRow("tables alone") << false;
    QTest::newRow("index of an older version") << true;
}

void TestSearchIndex::catalogueWithoutIndexIsIndexedOnOpen()
{
    QFETCH(bool, olderIndex);
    // An older catalogue: the tables alone, or an index whose log and
    // triggers had another shape.
    SearchIndex::drop(*m_db);
    if (olderIndex) {
        // Makes a log with columns of its own, a single trigger and the version 1. prepare has to
        // remove these and not merely add what is missing, or the old trigger would go on writing
        // to a log of another shape.
        m_db->execute(QStringLiteral("CREATE TABLE search_lists (id INTEGER PRIMARY KEY, ids BLOB);"
                                     "CREATE TABLE search_log (source INTEGER, row INTEGER, indexed INTEGER, v0, v1, v2);"
                                     "CREATE TRIGGER search_shici_insert AFTER INSERT ON shici BEGIN"
                                     " INSERT INTO search_log (source, row, indexed) VALUES (0, NEW.rowid, 0); END;"
                                     "INSERT OR REPLACE INTO catalogue_info VALUES ('search_index', '1');"));
    }
    QVERIFY(!SearchIndex::isCurrent(*CatalogueConnection));
    QList<CatalogueId> plain;
    // The search must work before the index is there, and it does so by the plain query, as it
    // finds the same rows.
    CatalogueStore::searchPoems(SearchMode::Text, QStringLiteral("明月"), plain);
    QCOMPARE(PostingList::Ids(plain.begin(), plain.end()), likeRows(*m_db, Column::Text, QStringLiteral("明月")));

    qint64 last = -1;
    qint64 total = 0;
    bool ordered = true;
    // Progress must never go back nor exceed the total, and must end exactly at it. last starts at
    // -1, so that a first report of 0 counts as a step forward.
    SearchIndex::prepare(*CatalogueConnection, [&](qint64 done, qint64 all) {
        ordered = ordered && done >= last && done <= all;
        last = done;
        total = all;
    });
    QVERIFY(ordered);
    QVERIFY(total > 0);
    QCOMPARE(last, total);
    checkAgainstLike({QStringLiteral("明月"), QStringLiteral("月"), QStringLiteral("白日依山_")}, "indexed on open");
    // Writes after the build must be followed too, so the new triggers are in place and work for
    // an added poem and for a deleted one.
    CatalogueStore::addPoem(1, QStringLiteral("新题"), QStringLiteral("壬癸"), QString());
    CatalogueStore::deletePoem(scalar(*m_db, QStringLiteral("SELECT id FROM shici WHERE Text LIKE '%床前明月光%'")));
    checkAgainstLike({QStringLiteral("壬癸"), QStringLiteral("床前明月光")}, "written after indexing on open");
}

void TestSearchIndex::readOnlyCatalogueWithoutIndexSearchesWithLike()
{
    SearchIndex::drop(*m_db);
    // Takes the place of the connection that could write. prepare cannot build anything here and
    // has to return without an error, leaving the searches to LIKE.
    CatalogueConnection = std::make_unique<sqlite::Database>(m_db->path(), sqlite::Database::Mode::ReadOnly);
    SearchIndex::prepare(*CatalogueConnection);
    QVERIFY(!SearchIndex::isCurrent(*CatalogueConnection));
    QList<CatalogueId> found;
    CatalogueStore::searchPoems(SearchMode::Title, QStringLiteral("月"), found);
    QCOMPARE(PostingList::Ids(found.begin(), found.end()), likeRows(*m_db, Column::Title, QStringLiteral("月")));
}

void TestSearchIndex::wildcardsAloneAnswerAsLikeWithoutAScan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fromLists"); // answered without reading every row

    QTest::newRow("nothing") << QString() << true;
    QTest::newRow("%") << QStringLiteral("%") << true;
    QTest::newRow("%%") << QStringLiteral("%%") << true;
    QTest::newRow("_") << QStringLiteral("_") << true;
    QTest::newRow("__") << QStringLiteral("__") << true;
    QTest::newRow("_%") << QStringLiteral("_%") << true;
    QTest::newRow("%_%") << QStringLiteral("%_%") << true;
    QTest::newRow("_%_") << QStringLiteral("_%_") << true;
    // What matters is the number of "_" and whether there is a "%". Two with a "%" anywhere mean
    // two characters or more, and two alone mean exactly two, so equal patterns can be spelled in
    // many ways.
    QTest::newRow("%_%_%") << QStringLiteral("%_%_%") << true;
    QTest::newRow("___") << QStringLiteral("___") << true;
    QTest::newRow("seven _") << QString(7, QLatin1Char('_')) << true;
    // Eight characters is the longest length that has a list of its own, as the recorded format
    // version says. The rows from nine on do not ask for a cheap answer, only for a right one.
    QTest::newRow("eight _") << QString(8, QLatin1Char('_')) << true;
    QTest::newRow("eight _ between %") << QStringLiteral("__%__%__%__") << true;
    // Past the longest length list: its rows asked one by one, or a scan.
    QTest::newRow("nine _") << QString(9, QLatin1Char('_')) << false;
    QTest::newRow("twelve _ and %") << QStringLiteral("______%______") << false;
}

void TestSearchIndex::wildcardsAloneAnswerAsLikeWithoutAScan()
{
    QFETCH(QString, text);
    QFETCH(bool, fromLists);

    // SQLite's virtual machine steps, counted a hundred at a time: a scan of
    // a column takes several for each of the table's rows.
    qint64 steps = 0;
    // The handler belongs to this connection alone and is called after each 100 steps. It returns
    // 0 because any other value would make SQLite break off the query.
    sqlite3_progress_handler(
        m_db->handle(), 100,
        [](void *counter) {
            ++*static_cast<qint64 *>(counter);
            return 0;
        },
        &steps);
    // The counter starts at zero for each run, so the two searches are measured separately,
    // although the handler stays installed between them.
    const auto stepsOf = [&](const auto &run) {
        steps = 0;
        run();
        return steps;
    };
    for (const Column column : kColumns) {
        PostingList::Ids found;
        PostingList::Ids expected;
        const qint64 indexSteps = stepsOf([&] { found = SearchIndex::search(*m_db, column, text); });
        const qint64 likeSteps = stepsOf([&] { expected = likeRows(*m_db, column, text); });
        QCOMPARE(found, expected);
        if (fromLists) {
            // The index must need less than a fifth of the scan: if the scan counts 50 calls, at
            // most 9 are allowed. Steps are compared and not time, so the speed of the machine
            // does not matter.
            QVERIFY2(indexSteps * 5 < likeSteps,
                qPrintable(QStringLiteral("%1: %2 steps, the scan %3").arg(columnName(column)).arg(indexSteps).arg(likeSteps)));
        }
    }
    // The handler holds a pointer to a local variable, so it is taken off before the function goes
    // on to queries whose steps are not counted.
    sqlite3_progress_handler(m_db->handle(), 0, nullptr, nullptr);
    QVERIFY2(LikeReference::disagreement(*CatalogueConnection, text).isEmpty(), qPrintable(text));

    // Rows another program changes, to and from empty, NULL, short and other
    // values, are asked about until folded in; then the lists answer again.
    m_db->execute(QStringLiteral("UPDATE shici SET Text = '' WHERE Text = 'a';"
                                 "UPDATE shici SET Text = 'xy', js = '' WHERE Title = '月' AND js IS NULL;"
                                 "UPDATE shici SET Title = NULL WHERE Title = '';"
                                 "UPDATE shici SET js = 7 WHERE js = '一二三四五六七八九';"
                                 "UPDATE shici SET Title = Title || '八九' WHERE Title = '一二三四五六七';"
                                 "UPDATE zuozhe SET zz = 'a' WHERE zz = '';"
                                 "INSERT INTO shici (zzid, Title, Text, js) VALUES ('1', '', NULL, '_');"));
    // Nothing has been folded in yet, so these rows are still in the log with new lengths. The
    // lists hold the old ones, and the search must ask the rows themselves.
    const QString differs = LikeReference::disagreement(*CatalogueConnection, text);
    QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("after writes: ") + differs));
    // The store's result sets let go of the file first.
    SharedRecordset.reset();
    PoemRecordset.reset();
    // A full build puts the changed values into the length lists. The same comparison as before is
    // then made without any help from the log.
    SearchIndex::build(*m_db);
    QVERIFY2(LikeReference::disagreement(*CatalogueConnection, text).isEmpty(), qPrintable(text));
}

void TestSearchIndex::damagedOrStaleIndexNeverAnswersUnlikeLike_data()
{
    QTest::addColumn<Harm>("harm");
    QTest::addColumn<bool>("rebuilt"); // whether the next opening builds the index anew

    QTest::newRow("lists emptied") << Harm::ListsEmptied << true;
    QTest::newRow("lists deleted") << Harm::ListsDeleted << true;
    QTest::newRow("junk written over the lists") << Harm::JunkOverLists << true;
    QTest::newRow("junk over the lists, then a log long enough to fold") << Harm::JunkThenLongLog << true;
    QTest::newRow("a huge count before each list") << Harm::HugeCounts << true;
    QTest::newRow("each list replaced by another key's") << Harm::ListsOfOtherKeys << true;
    // The only row that expects no rebuild. A change of id is an ordinary write that the triggers
    // log, so the index remains usable.
    QTest::newRow("row ids changed") << Harm::RowIdChanged << false;
    // The lists are undamaged, but the changes left no entries in the log. Nothing tells which
    // rows have changed, so only a rebuild can set the index right.
    QTest::newRow("poems changed while the triggers were dropped") << Harm::TriggersDroppedAround << true;
}

void TestSearchIndex::damagedOrStaleIndexNeverAnswersUnlikeLike()
{
    QFETCH(Harm, harm);
    QFETCH(bool, rebuilt);

    // Another program (m_db) does the harm; the program's own connection
    // opened the catalogue before.
    switch (harm) {
    case Harm::ListsEmptied:
        m_db->execute(QStringLiteral("UPDATE search_lists SET ids = X''"));
        break;
    case Harm::ListsDeleted:
        m_db->execute(QStringLiteral("DELETE FROM search_lists"));
        break;
    case Harm::JunkOverLists:
        // Each list's bytes rotated by half its length.
        m_db->execute(QStringLiteral("INSERT OR REPLACE INTO search_lists (id, ids) SELECT id,"
                                     " substr(ids, length(ids) / 2 + 1) || substr(ids, 1, length(ids) / 2) FROM search_lists"));
        break;
    case Harm::JunkThenLongLog:
        // The program's next write folds the log into the lists it reads.
        m_db->execute(QStringLiteral("INSERT OR REPLACE INTO search_lists (id, ids) SELECT id,"
                                     " substr(ids, length(ids) / 2 + 1) || substr(ids, 1, length(ids) / 2) FROM search_lists"));
        // The log must be long enough for the next write of the store to fold it. That is what
        // makes the store read the lists with the junk in them.
        QVERIFY(changeManyRows(*m_db, QStringLiteral("乙")) > 500);
        CatalogueStore::addPoem(1, QStringLiteral("旧题"), QStringLiteral("戊己"), QString());
        // Folding found the lists unreadable and left the index marked as not current, instead of
        // writing new lists made from bad ones.
        QVERIFY(!SearchIndex::isCurrent(*CatalogueConnection));
        break;
    case Harm::HugeCounts:
        m_db->execute(
            QStringLiteral("INSERT OR REPLACE INTO search_lists (id, ids) SELECT id, X'FFFFFFFF0F' || ids FROM search_lists"));
        break;
    case Harm::ListsOfOtherKeys:
        // Each list gets the bytes of the next higher key, and the last keeps its own. With keys
        // 3, 5 and 9, key 3 gets the list of 5 and key 5 that of 9. The bytes are valid in
        // themselves, so only the key in the seal gives them away.
        m_db->execute(QStringLiteral("INSERT OR REPLACE INTO search_lists (id, ids) SELECT a.id, coalesce((SELECT b.ids FROM"
                                     " search_lists b WHERE b.id > a.id ORDER BY b.id LIMIT 1), a.ids) FROM search_lists a"));
        break;
    case Harm::RowIdChanged:
        // rowid, oid and _rowid_ are three names SQLite has for the same id, and a change made
        // under any of them must be noticed. The poems move above 3000000000, an id the fixture
        // already has, and so beyond what a list can hold.
        m_db->execute(QStringLiteral(
            "UPDATE shici SET rowid = (SELECT max(rowid) + 1000 FROM shici) WHERE Title LIKE '%螽斯%';"
            "UPDATE shici SET oid = (SELECT max(rowid) + 1000 FROM shici) WHERE id = (SELECT min(id) FROM shici WHERE Text"
            " LIKE '%床前明月光%');"
            "UPDATE shici SET _rowid_ = (SELECT max(rowid) + 1000 FROM shici) WHERE Title LIKE '%关雎%';"
            "UPDATE zuozhe SET rowid = (SELECT max(rowid) + 1000 FROM zuozhe) WHERE id = (SELECT max(id) FROM zuozhe WHERE zz"
            " LIKE '%李%');"));
        break;
    case Harm::TriggersDroppedAround: {
        QStringList triggers;
        // Keeps the SQL of each trigger, so that the very same ones can be put back afterwards.
        // The catalogue then looks as if they had been there all the time.
        auto read = m_db->prepare(QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'trigger'"));
        QStringList names;
        while (read.step()) {
            names << read.text(0);
            triggers << read.text(1);
        }
        // Ends the read of the schema before the statements that change it.
        read.reset();
        QVERIFY(!triggers.isEmpty());
        for (const QString &name : std::as_const(names))
            m_db->execute(QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
        // One row in eight is changed in both tables. As no trigger is there to see it, the lists
        // keep the old texts and the log stays silent about them.
        m_db->execute(QStringLiteral("UPDATE shici SET Text = Text || '批量改' WHERE id % 8 = 0;"
                                     "UPDATE zuozhe SET zz = zz || '批量改' WHERE id % 8 = 0;"));
        for (const QString &trigger : std::as_const(triggers))
            m_db->execute(trigger);
        break;
    }
    }

    const QStringList texts
        = {QStringLiteral("月"), QStringLiteral("明月"), QStringLiteral("螽斯"), QStringLiteral("螽"), QStringLiteral("关雎"),
            QStringLiteral("批量改"), QStringLiteral("床前明月光"), QStringLiteral("李"), QStringLiteral("白日依山_")};
    // Every mode of the store's search lists what its LIKE queries list;
    // where the index stands, each column's search answers as LIKE too.
    const auto mismatch = [&]() -> QString {
        for (const QString &text : texts) {
            for (const SearchMode mode : kModes) {
                // A search that throws gives a result too, so failures are compared like hits. The
                // first part of the result is the list that the message counts.
                const auto found = LikeReference::attempt<QList<CatalogueId>>(
                    [&](QList<CatalogueId> &hits) { CatalogueStore::searchPoems(mode, text, hits); });
                const auto expected = LikeReference::attempt<QList<CatalogueId>>(
                    [&](QList<CatalogueId> &hits) { CatalogueStore::searchPoemsWithLike(mode, text, hits); });
                if (!LikeReference::same(found, expected))
                    return QStringLiteral("\"%1\" by mode %2: %3 hits, LIKE %4")
                        .arg(text)
                        .arg(int(mode))
                        .arg(found.first.size())
                        .arg(expected.first.size());
            }
            // Asked again for each text, because a damaged index may be found out and given up
            // during the searches. Once it is not current, only the store's search, which then
            // uses LIKE, is held to the answer.
            if (SearchIndex::isCurrent(*CatalogueConnection)) {
                const QString differs = LikeReference::disagreement(*CatalogueConnection, text);
                if (!differs.isEmpty())
                    return text + QStringLiteral(": ") + differs;
            }
        }
        return {};
    };
    QString differs = mismatch();
    QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("after the harm: ") + differs));
    // The program's next write marks a damaged index for building anew.
    CatalogueStore::addPoem(1, QStringLiteral("新题"), QStringLiteral("壬癸月"), QString());
    differs = mismatch();
    QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("after a write: ") + differs));

    // The next opening builds it anew, with the progress it shows.
    const QString path = m_db->path();
    // The result sets still belong to the old connection, so they are let go before it is replaced
    // by a new one, as at the start of the program.
    SharedRecordset.reset();
    PoemRecordset.reset();
    CatalogueConnection = Catalogue::open(path);
    bool progressed = false;
    SearchIndex::prepare(*CatalogueConnection, [&](qint64, qint64) { progressed = true; });
    // The callback is reached only when something is built. This tells a rebuild from an index
    // that was kept, in both directions.
    QCOMPARE(progressed, rebuilt);
    QVERIFY(SearchIndex::isCurrent(*CatalogueConnection));
    differs = mismatch();
    QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("opened again: ") + differs));
}

void TestSearchIndex::traditionalTextFindsSimplifiedCatalogue_data()
{
    QTest::addColumn<Catalogue::Script>("script");
    QTest::addColumn<SearchMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("simplified");
    QTest::addColumn<bool>("converted");

    QTest::newRow("simplified catalogue, title")
        << Catalogue::Script::Simplified << SearchMode::Title << QStringLiteral("靜夜思") << QStringLiteral("静夜思") << true;
    QTest::newRow("simplified catalogue, text")
        << Catalogue::Script::Simplified << SearchMode::Text << QStringLiteral("風") << QStringLiteral("风") << true;
    // The text is the same in both scripts, so the test skips its check that the two plain
    // searches differ. Conversion must leave such a text alone.
    QTest::newRow("simplified text stays") << Catalogue::Script::Simplified << SearchMode::Text << QStringLiteral("明月")
                                           << QStringLiteral("明月") << true;
    QTest::newRow("kept script: as typed") << Catalogue::Script::Original << SearchMode::Title << QStringLiteral("靜夜思")
                                           << QStringLiteral("静夜思") << false;
    // A catalogue that does not say which script it is in is treated like one in its original
    // script: the text is searched as typed.
    QTest::newRow("unrecorded: as typed") << Catalogue::Script::Unknown << SearchMode::Text << QStringLiteral("風")
                                          << QStringLiteral("风") << false;
}

void TestSearchIndex::traditionalTextFindsSimplifiedCatalogue()
{
    QFETCH(Catalogue::Script, script);
    QFETCH(SearchMode, mode);
    QFETCH(QString, text);
    QFETCH(QString, simplified);
    QFETCH(bool, converted);

    // Set through the other connection, so the store has to take the script from the catalogue
    // itself and not from what it saw on opening.
    Catalogue::setScript(*m_db, script);
    QList<CatalogueId> found;
    CatalogueStore::searchPoems(mode, text, found);
    QList<CatalogueId> asSimplified;
    CatalogueStore::searchPoemsWithLike(mode, simplified, asSimplified);
    QList<CatalogueId> asTyped;
    CatalogueStore::searchPoemsWithLike(mode, text, asTyped);
    // Without any hits for the simplified form, an empty result would pass as right whether the
    // text was converted or not.
    QVERIFY(!asSimplified.isEmpty());
    // The catalogue holds a few poems in their own script too, so a text
    // searched as typed finds other rows than its simplified form.
    if (text != simplified)
        QVERIFY(asTyped != asSimplified);
    QCOMPARE(found, converted ? asSimplified : asTyped);
}

QTEST_GUILESS_MAIN(TestSearchIndex)
#include "tst_searchindex.moc"
