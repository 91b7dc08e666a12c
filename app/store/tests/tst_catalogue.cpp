/*
 * Checks the catalogue layer from several sides: the ready-made queries, the recordset that reads
 * and edits their rows, transactions, the reuse of prepared statements, and the opening of good
 * and bad files. Each test gets its own small catalogue from init, and cleanup drops it, so tests
 * may change or delete rows freely. Most of them edit through a recordset and then read back by
 * another route, either a fresh query or the support class's value and count. The expected lists
 * and counts rest on the exact rows that init adds and on their order.
 */
#include "store/catalogue.h"
#include "store/databaseerror.h"
#include "support/testcatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Reads from the current row to the end and closes the recordset, so the caller can't use it
// again. NULL comes back as an empty string and can't be told from one here.
QStringList column(Recordset &rs, const QString &name)
{
    QStringList values;
    for (; !rs.Eof(); rs.MoveNext())
        values << rs.textOrEmpty(name);
    rs.Close();
    return values;
}

// The column must be one the query returns. Poem queries can use the default; author queries need
// zz or id, era queries niandai or id.
QStringList run(sqlite::Database &db, const Query &query, const QString &name = QStringLiteral("Title"))
{
    auto rs = OpenRecordset(db, query);
    return column(*rs, name);
}

} // namespace

// The trailing underscore keeps the name apart from the support class TestCatalogue, which each
// test holds in m_cat.
class TestCatalogue_ : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachQueryFindsItsRows();
    void rowsComeInInsertionOrder();
    void columnNamesAreCaseBlind();
    void searchPatterns_data();
    void searchPatterns();
    void emptyCatalogueHasNoRows();
    void requiredTextMissingIsAnError();
    void addNewTakesDefaultsAndNewIds();
    void updateAndDeleteTheCurrentRow();
    void deleteLoopRemovesEveryRow();
    void writesAreVisibleToAnotherConnectionAtOnce();
    void transactionRollsBackUnlessCommitted();
    void keptStatementsStartAfresh();
    void dataVersionFollowsEveryWrite();
    void idColumnsThatConvert_data();
    void idColumnsThatConvert();
    void openRefusesWhatIsNoCatalogue_data();
    void openRefusesWhatIsNoCatalogue();
    void openCreatesNothing();
    void walCatalogueInAReadOnlyFolderSaysWhy();

private:
    std::unique_ptr<TestCatalogue> m_cat;
    // Ids are kept as text because the queries take them that way.
    QString m_tang, m_song, m_libai, m_dufu, m_sushi;
    QString m_jingyesi, m_chunwang;
};

// Qt Test calls this before every test function and every data row. It leaves five poems: two by
// 李白, one by 杜甫 and two by 苏轼, with 春望 and 水调歌头 as favourites. Adding or reordering rows here
// changes the results expected throughout.
void TestCatalogue_::init()
{
    m_cat = std::make_unique<TestCatalogue>();
    m_tang = m_cat->addEra(QStringLiteral("唐"));
    m_song = m_cat->addEra(QStringLiteral("宋"));
    m_libai = m_cat->addAuthor(QStringLiteral("李白"), m_tang, QStringLiteral("字太白"));
    // No biography is given, which the biography query below relies on to find no row.
    m_dufu = m_cat->addAuthor(QStringLiteral("杜甫"), m_tang);
    m_sushi = m_cat->addAuthor(QStringLiteral("苏轼"), m_song, QStringLiteral("字子瞻"));
    m_jingyesi = m_cat->addPoem(
        m_libai, QStringLiteral("静夜思"), QStringLiteral("床前明月光\r\n疑是地上霜"), QStringLiteral("五言绝句"));
    m_chunwang = m_cat->addPoem(m_dufu, QStringLiteral("春望"), QStringLiteral("国破山河在"), QString(), QStringLiteral("1"));
    m_cat->addPoem(m_libai, QStringLiteral("将进酒"), QStringLiteral("君不见黄河之水天上来"), QStringLiteral("乐府"));
    m_cat->addPoem(
        m_sushi, QStringLiteral("水调歌头"), QStringLiteral("明月几时有"), QStringLiteral("中秋"), QStringLiteral("1"));
    // Holds an apostrophe, a percent sign and an underscore in the title and a backslash in the
    // notes, for the pattern tests.
    m_cat->addPoem(m_sushi, QStringLiteral("Don't 50% off_x"), QStringLiteral("it's"), QStringLiteral("a\\b"));
}

void TestCatalogue_::cleanup()
{
    m_cat.reset();
}

void TestCatalogue_::eachQueryFindsItsRows()
{
    auto &db = m_cat->db();
    QCOMPARE(run(db, Queries::allEras(), QStringLiteral("niandai")), QStringList({QStringLiteral("唐"), QStringLiteral("宋")}));
    QCOMPARE(run(db, Queries::allAuthors(), QStringLiteral("zz")),
        QStringList({QStringLiteral("李白"), QStringLiteral("杜甫"), QStringLiteral("苏轼")}));
    QCOMPARE(run(db, Queries::authorPoems(m_libai)), QStringList({QStringLiteral("静夜思"), QStringLiteral("将进酒")}));
    QCOMPARE(run(db, Queries::poem(m_chunwang)), QStringList {QStringLiteral("春望")});
    QCOMPARE(run(db, Queries::biography(m_sushi), QStringLiteral("Text")), QStringList {QStringLiteral("字子瞻")});
    QCOMPARE(run(db, Queries::biography(m_dufu), QStringLiteral("Text")), QStringList());
    QCOMPARE(run(db, Queries::titleSearch(QStringLiteral("夜"))), QStringList {QStringLiteral("静夜思")});
    // Matches inside the text, not the title: 床前明月光 and 明月几时有 both contain 明月. The results keep
    // the order of insertion.
    QCOMPARE(run(db, Queries::textSearch(QStringLiteral("明月"))),
        QStringList({QStringLiteral("静夜思"), QStringLiteral("水调歌头")}));
    QCOMPARE(run(db, Queries::authorSearch(QStringLiteral("杜")), QStringLiteral("zz")), QStringList {QStringLiteral("杜甫")});
    QCOMPARE(run(db, Queries::notesSearch(QStringLiteral("绝句"))), QStringList {QStringLiteral("静夜思")});
    QCOMPARE(run(db, Queries::favourites()), QStringList({QStringLiteral("春望"), QStringLiteral("水调歌头")}));
    QCOMPARE(run(db, Queries::eraAuthors(m_song), QStringLiteral("zz")), QStringList {QStringLiteral("苏轼")});
    QCOMPARE(run(db, Queries::poemByTitle(QStringLiteral("春望"))), QStringList {QStringLiteral("春望")});
    // The trailing space makes this a different title, so the lookup must neither trim nor match
    // by pattern.
    QCOMPARE(run(db, Queries::poemByTitle(QStringLiteral("春望 "))), QStringList());
    QCOMPARE(run(db, Queries::authorByName(QStringLiteral("李白")), QStringLiteral("id")), QStringList {m_libai});
    QCOMPARE(run(db, Queries::eraByName(QStringLiteral("宋")), QStringLiteral("id")), QStringList {m_song});
    QCOMPARE(run(db, Queries::author(m_dufu), QStringLiteral("zz")), QStringList {QStringLiteral("杜甫")});
    // An id that is no number matches nothing and raises nothing.
    QCOMPARE(run(db, Queries::poem(QString())), QStringList());
    QCOMPARE(run(db, Queries::poem(QStringLiteral("abc"))), QStringList());
}

void TestCatalogue_::rowsComeInInsertionOrder()
{
    // Titles inserted against their sort order come back as inserted.
    const QString author = m_cat->addAuthor(QStringLiteral("王维"), m_tang);
    const QStringList titles
        = {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("鸟鸣涧"), QStringLiteral("山居秋暝")};
    for (const QString &title : titles)
        m_cat->addPoem(author, title);
    QCOMPARE(run(m_cat->db(), Queries::authorPoems(author)), titles);
    // An empty search matches every poem. Skipping the five from init leaves the five added here,
    // still in their order of insertion.
    QCOMPARE(run(m_cat->db(), Queries::titleSearch(QString())).mid(5), titles);
}

void TestCatalogue_::columnNamesAreCaseBlind()
{
    auto rs = OpenRecordset(m_cat->db(), Queries::poem(m_jingyesi));
    QCOMPARE(rs->text(QStringLiteral("TITLE")), QStringLiteral("静夜思"));
    QCOMPARE(rs->text(QStringLiteral("title")), QStringLiteral("静夜思"));
    // The query returns the author's id under zzid, and it reads as the same text that addAuthor
    // returned.
    QCOMPARE(rs->text(QStringLiteral("ZZID")), m_libai);
    QCOMPARE(rs->text(QStringLiteral("JS")), QStringLiteral("五言绝句"));
    rs->setField(QStringLiteral("TEXT"), QStringLiteral("改"));
    rs->Update();
    rs->Close();
    // Read from the table by id after the recordset is closed, so a change held only in the
    // recordset would not pass.
    QCOMPARE(m_cat->value(QStringLiteral("shici"), m_jingyesi, QStringLiteral("text")).toString(), QStringLiteral("改"));

    // The query itself is good and opens normally; the error is expected when the unknown column
    // is asked for.
    auto bad = OpenRecordset(m_cat->db(), Queries::poem(m_jingyesi));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, bad->Fields(QStringLiteral("nosuchcolumn")));
}

void TestCatalogue_::searchPatterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("titles");
    const QString odd = QStringLiteral("Don't 50% off_x");
    QTest::newRow("apostrophe is a character") << QStringLiteral("Don't") << QStringList {odd};
    // If the text were pasted into the statement, the quote could end the literal and the rest run
    // as SQL. As data it simply matches no title.
    QTest::newRow("quote and semicolon are data") << QStringLiteral("\"; DROP TABLE shici; --") << QStringList();
    // The percent sign stands for everything between "Don" and the final "x", here "'t 50% off_".
    QTest::newRow("percent is a wildcard") << QStringLiteral("Don%x") << QStringList {odd};
    // The underscore stands for exactly one character, 夜, and not for one byte of its UTF-8 form.
    QTest::newRow("underscore is a wildcard") << QStringLiteral("静_思") << QStringList {QStringLiteral("静夜思")};
    // The percent sign is still a wildcard here. It matches the rest of the title, which happens
    // to begin with a real percent sign.
    QTest::newRow("literal percent still matches") << QStringLiteral("50%") << QStringList {odd};
    // No title holds a backslash, only the notes of the last poem, so a title search finds nothing
    // and must not fail on it.
    QTest::newRow("backslash is a character") << QStringLiteral("\\") << QStringList();
    QTest::newRow("control characters") << QStringLiteral("\t\n\x01") << QStringList();
    QTest::newRow("thousands of characters") << QString(5000, QLatin1Char('x')) << QStringList();
    // SQLite's LIKE ignores case for ASCII letters by default, so DON'T finds Don't.
    QTest::newRow("ascii is case-blind") << QStringLiteral("DON'T") << QStringList {odd};
    QTest::newRow("empty matches all") << QString()
                                       << QStringList {QStringLiteral("静夜思"), QStringLiteral("春望"), QStringLiteral("将进酒"),
                                              QStringLiteral("水调歌头"), odd};
}

void TestCatalogue_::searchPatterns()
{
    QFETCH(QString, text);
    QFETCH(QStringList, titles);
    QCOMPARE(run(m_cat->db(), Queries::titleSearch(text)), titles);
    // The store is intact afterwards.
    QCOMPARE(m_cat->count(QStringLiteral("shici")), 5);
}

void TestCatalogue_::emptyCatalogueHasNoRows()
{
    // A separate catalogue with no rows; the one from init is not used in this test.
    TestCatalogue empty;
    for (const Query &query :
        {Queries::allEras(), Queries::allAuthors(), Queries::authorPoems(QStringLiteral("1")), Queries::poem(QStringLiteral("1")),
            Queries::biography(QStringLiteral("1")), Queries::titleSearch(QString()), Queries::textSearch(QString()),
            Queries::authorSearch(QString()), Queries::notesSearch(QString()), Queries::favourites()}) {
        auto rs = OpenRecordset(empty.db(), query);
        QVERIFY2(rs->Eof(), qPrintable(query.text()));
        // Moving on from the end raises an error instead of doing nothing, so loops have to test
        // Eof before MoveNext.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, rs->MoveNext());
    }
}

void TestCatalogue_::requiredTextMissingIsAnError()
{
    // A default QVariant is stored as NULL, which is not the same as an empty string: isNull below
    // tells them apart.
    const QString id = m_cat->addPoem(m_libai, QStringLiteral("无正文"), QVariant(), QVariant());
    auto rs = OpenRecordset(m_cat->db(), Queries::poem(id));
    QVERIFY(rs->isNull(QStringLiteral("Text")));
    QCOMPARE(rs->textOrEmpty(QStringLiteral("js")), QString());
    // Written out as try and catch because the error's number and description are checked too, not
    // just that something is thrown. QFAIL leaves the function if text returns normally.
    try {
        rs->text(QStringLiteral("Text"));
        QFAIL("a missing value read as text must raise");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.number(), 94);
        QVERIFY(error.description().contains(QStringLiteral("Null")));
    }
}

void TestCatalogue_::addNewTakesDefaultsAndNewIds()
{
    // The query finds no row, yet its recordset still serves for adding one: it supplies the table
    // and columns, not a current row.
    auto rs = OpenRecordset(m_cat->db(), Queries::poemByTitle(QStringLiteral("新诗")));
    QVERIFY(rs->Eof());
    rs->AddNew();
    rs->setField(QStringLiteral("zzid"), m_libai);
    rs->setField(QStringLiteral("title"), QStringLiteral("新诗"));
    rs->setField(QStringLiteral("text"), QStringLiteral("一\r\n二"));
    // Update is what writes the new row; the fields set before it only fill in the pending one.
    rs->Update();
    rs->Close();

    auto back = OpenRecordset(m_cat->db(), Queries::poemByTitle(QStringLiteral("新诗")));
    QVERIFY(!back->Eof());
    // fav was not set above, so the 0 comes from a default. The CR LF in the text must also
    // survive unchanged.
    QCOMPARE(back->text(QStringLiteral("fav")), QStringLiteral("0"));
    QCOMPARE(back->text(QStringLiteral("Text")), QStringLiteral("一\r\n二"));
    QVERIFY(back->text(QStringLiteral("id")).toInt()
        > m_cat->value(QStringLiteral("shici"), m_jingyesi, QStringLiteral("id")).toInt());
}

void TestCatalogue_::updateAndDeleteTheCurrentRow()
{
    auto rs = OpenRecordset(m_cat->db(), Queries::poem(m_jingyesi));
    rs->setField(QStringLiteral("fav"), QStringLiteral("1"));
    rs->Update();
    rs->Close();
    QCOMPARE(m_cat->value(QStringLiteral("shici"), m_jingyesi, QStringLiteral("fav")).toString(), QStringLiteral("1"));
    // The other rows are untouched.
    QCOMPARE(run(m_cat->db(), Queries::favourites()).size(), 3);

    rs = OpenRecordset(m_cat->db(), Queries::poem(m_jingyesi));
    rs->Delete();
    // Calling Update straight after Delete must be harmless, as no edit is pending then.
    rs->Update();
    rs->Close();
    // value gives an invalid QVariant when there is no such row.
    QVERIFY(!m_cat->value(QStringLiteral("shici"), m_jingyesi, QStringLiteral("id")).isValid());
    QCOMPARE(m_cat->count(QStringLiteral("shici")), 4);

    // A deleted poem's id is never handed out again.
    const QString next = m_cat->addPoem(m_libai, QStringLiteral("后来"));
    QVERIFY(next != m_jingyesi);
}

void TestCatalogue_::deleteLoopRemovesEveryRow()
{
    auto rs = OpenRecordset(m_cat->db(), Queries::authorPoems(m_libai));
    while (!rs->Eof()) {
        rs->Delete();
        rs->Update();
        // Delete leaves the recordset on the deleted row, so the loop has to move on itself.
        // Neither poem may be skipped: 5 rows minus 李白's 2 leaves 3.
        rs->MoveNext();
    }
    rs->Close();
    QCOMPARE(run(m_cat->db(), Queries::authorPoems(m_libai)), QStringList());
    QCOMPARE(m_cat->count(QStringLiteral("shici")), 3);
}

void TestCatalogue_::writesAreVisibleToAnotherConnectionAtOnce()
{
    // Opened before the write, so the second connection has to notice a change made after it was
    // set up.
    auto other = Catalogue::open(m_cat->path());
    auto rs = OpenRecordset(m_cat->db(), Queries::poem(m_chunwang));
    rs->setField(QStringLiteral("Title"), QStringLiteral("春望（改）"));
    rs->Update();
    rs->Close();
    QCOMPARE(run(*other, Queries::poem(m_chunwang)), QStringList {QStringLiteral("春望（改）")});
}

void TestCatalogue_::transactionRollsBackUnlessCommitted()
{
    {
        // The transaction object ends with the scope. Without a commit before that, the deletes
        // made through the same connection are undone.
        auto transaction = Catalogue::beginTransaction(m_cat->db());
        auto rs = OpenRecordset(m_cat->db(), Queries::authorPoems(m_sushi));
        while (!rs->Eof()) {
            rs->Delete();
            rs->MoveNext();
        }
        rs->Close();
        // Leaving the scope without commit, as an error would.
    }
    // Both of 苏轼's poems are back, and the next block can begin its own transaction only because
    // this one has ended.
    QCOMPARE(run(m_cat->db(), Queries::authorPoems(m_sushi)).size(), 2);

    {
        auto transaction = Catalogue::beginTransaction(m_cat->db());
        auto rs = OpenRecordset(m_cat->db(), Queries::authorPoems(m_sushi));
        // One Delete without MoveNext removes only the first row. It takes effect without an
        // Update, so 2 poems become 1 after the commit.
        rs->Delete();
        rs->Close();
        transaction->commit();
    }
    QCOMPARE(run(m_cat->db(), Queries::authorPoems(m_sushi)).size(), 1);
}

// The connection keeps prepared statements for their next use: a statement
// taken again must not carry the last user's row, bindings or schema.
void TestCatalogue_::keptStatementsStartAfresh()
{
    sqlite::Database &db = m_cat->db();
    // The same text is prepared in each block below, so that a kept statement can be handed out
    // again.
    const QString titles = QStringLiteral("SELECT Title FROM shici WHERE zzid = ? ORDER BY id");
    const auto walk = [](sqlite::Statement &statement) {
        QStringList values;
        while (statement.step())
            values << statement.text(0);
        return values;
    };
    {
        auto first = db.prepare(titles);
        first.bind(1, m_libai);
        QVERIFY(first.step()); // left in the middle of its rows
    }
    {
        auto again = db.prepare(titles);
        // In SQL a parameter that was not bound is NULL, and zzid = NULL is true for no row. A
        // leftover binding would list 李白's poems instead.
        QCOMPARE(walk(again), QStringList()); // no binding left: zzid = NULL
        // SQLite refuses to bind to a statement that has been stepped until it is reset, so this
        // has to come before the bind.
        again.reset();
        again.bind(1, m_libai);
        QCOMPARE(walk(again), (QStringList {QStringLiteral("静夜思"), QStringLiteral("将进酒")}));
    }

    // The same text in use twice at once: two statements, each its own walk.
    {
        auto libai = db.prepare(titles);
        auto sushi = db.prepare(titles);
        libai.bind(1, m_libai);
        sushi.bind(1, m_sushi);
        // The steps alternate on purpose: if both variables shared one statement, the second
        // binding or step would disturb the first walk.
        QVERIFY(libai.step() && sushi.step());
        QCOMPARE(libai.text(0), QStringLiteral("静夜思"));
        QCOMPARE(sushi.text(0), QStringLiteral("水调歌头"));
        QVERIFY(libai.step() && sushi.step());
        QCOMPARE(libai.text(0), QStringLiteral("将进酒"));
        QCOMPARE(sushi.text(0), QStringLiteral("Don't 50% off_x"));
    }

    // A statement that outlives its connection is let go without it.
    {
        auto other = std::make_unique<sqlite::Database>(m_cat->path(), sqlite::Database::Mode::ReadOnly);
        auto orphan = other->prepare(titles);
        orphan.bind(1, m_libai);
        QVERIFY(orphan.step());
        // The connection goes first and the statement only at the end of the block, in the middle
        // of its rows. Its destructor must cope without the connection.
        other.reset();
    }

    // A kept statement whose table has gone fails as a new one would.
    db.execute(QStringLiteral("CREATE TABLE scratch (x)"));
    const QString scratch = QStringLiteral("SELECT x FROM scratch");
    // The temporary is released at the end of this line, which leaves a statement on scratch to be
    // kept when the table is dropped.
    db.prepare(scratch).step();
    db.execute(QStringLiteral("DROP TABLE scratch"));
    // Preparing and stepping stand in one expression, so the error may come from either of them.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, db.prepare(scratch).step());
}

// What the store keeps of a catalogue is kept until the data version moves:
// it has to move for this connection's writes, another connection's and a
// change of schema, and stay put otherwise.
void TestCatalogue_::dataVersionFollowsEveryWrite()
{
    sqlite::Database &db = m_cat->db();
    auto other = Catalogue::open(m_cat->path());
    // Updated after each write, so every write is compared with the version just before it and not
    // with the first one.
    quint32 version = db.dataVersion();
    QCOMPARE(db.dataVersion(), version);
    // Reading rows must not move the version, or whatever is kept by it would be thrown away for
    // nothing.
    run(db, Queries::allAuthors(), QStringLiteral("zz"));
    QCOMPARE(db.dataVersion(), version);

    const std::function<void()> writes[] = {
        [&] { db.execute(QStringLiteral("UPDATE shici SET Title = 'x' WHERE id = 1")); },
        [&] { other->execute(QStringLiteral("UPDATE shici SET Title = 'y' WHERE id = 1")); },
        [&] { other->execute(QStringLiteral("CREATE TABLE scratch (x)")); },
        [&] {
            auto transaction = Catalogue::beginTransaction(*other);
            other->execute(QStringLiteral("DELETE FROM shici WHERE id = 2"));
            transaction->commit();
        },
    };
    for (const auto &write : writes) {
        write();
        const quint32 now = db.dataVersion();
        // Only inequality is tested: the version need not grow, it has to be different.
        QVERIFY(now != version);
        version = now;
    }

    // Inside a read transaction it is the version that transaction reads.
    sqlite::Savepoint read(db);
    QCOMPARE(db.dataVersion(), version);
    QVERIFY(!db.isWriting());
    read.release();
    auto write = Catalogue::beginTransaction(db);
    // The delete is not committed: it is there to put the connection into a writing state, and it
    // is undone when the transaction object goes.
    db.execute(QStringLiteral("DELETE FROM shici WHERE id = 3"));
    QVERIFY(db.isWriting());
}

void TestCatalogue_::idColumnsThatConvert_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("converts");
    // An empty type gives a column declared with a name alone, which SQLite treats like BLOB:
    // values are kept as given and not converted.
    QTest::newRow("none") << QString() << false;
    QTest::newRow("BLOB") << u"BLOB"_s << false;
    QTest::newRow("TEXT") << u"TEXT"_s << true;
    QTest::newRow("varchar(10)") << u"varchar(10)"_s << true;
    QTest::newRow("INTEGER") << u"INTEGER"_s << true;
    // SQLite looks for INT in the declared type before it looks for BLOB, so the column is an
    // integer one. The next row works the same way, as POINT contains INT.
    QTest::newRow("INTBLOB: INT decides first") << u"INTBLOB"_s << true;
    QTest::newRow("FLOATING POINT: holds INT") << u"FLOATING POINT"_s << true;
    QTest::newRow("REAL") << u"REAL"_s << true;
    // DATE contains none of the words SQLite looks for and falls through to numeric, which also
    // converts.
    QTest::newRow("DATE: numeric") << u"DATE"_s << true;
}

// Whether a plain comparison finds an id given as a number or as text alike,
// as SQLite's rules for a column's type decide.
void TestCatalogue_::idColumnsThatConvert()
{
    QFETCH(QString, type);
    QFETCH(bool, converts);
    sqlite::Database &db = m_cat->db();
    db.execute(QStringLiteral("CREATE TABLE typed (k %1)").arg(type));
    // The table declares k and the question asks for K, so column names are matched without regard
    // to case. A column that does not exist answers false below.
    QCOMPARE(Catalogue::convertsIds(db, u"typed"_s, u"K"_s), converts);
    QVERIFY(!Catalogue::convertsIds(db, u"typed"_s, u"other"_s));

    // What the answer stands for: the row written as text is found by its
    // number with a plain comparison exactly when the column converts.
    db.execute(QStringLiteral("INSERT INTO typed VALUES ('7')"));
    auto plain = db.prepare(QStringLiteral("SELECT count(*) FROM typed WHERE k = ?"));
    plain.bind(1, qint64(7));
    QVERIFY(plain.step());
    QCOMPARE(plain.integer(0) == 1, converts);
}

// content chooses how the file is made: empty means no file, "db" means a real database with the
// given schema added, and other bytes are written as they are. number is the primary SQLite result
// code expected.
void TestCatalogue_::openRefusesWhatIsNoCatalogue_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<int>("number");
    QTest::newRow("missing") << QByteArray() << QString() << 14;
    // The line of 37 bytes repeated 200 times gives 7400 bytes, well past SQLite's 100-byte
    // header, so the file is refused for its content and not for being short.
    QTest::newRow("not a database") << QByteArray("this is a text file, not a catalogue\n").repeated(200) << QString()
                                    << SQLITE_NOTADB;
    // A valid database that holds only the unrelated table other, made in the test below.
    QTest::newRow("empty database") << QByteArray("db") << QString() << 1;
    QTest::newRow("table missing") << QByteArray("db")
                                   << QStringLiteral("CREATE TABLE niandai (id INTEGER PRIMARY KEY, niandai TEXT);"
                                                     "CREATE TABLE zuozhe (id INTEGER PRIMARY KEY, zz TEXT, niandaiid TEXT);"
                                                     "CREATE TABLE xiaozhuan (zzid TEXT, Text TEXT);")
                                   << 1;
    // All four tables are there, but shici lacks the js and fav columns.
    QTest::newRow("column missing") << QByteArray("db")
                                    << QStringLiteral(
                                           "CREATE TABLE niandai (id INTEGER PRIMARY KEY, niandai TEXT);"
                                           "CREATE TABLE zuozhe (id INTEGER PRIMARY KEY, zz TEXT, niandaiid TEXT);"
                                           "CREATE TABLE xiaozhuan (zzid TEXT, Text TEXT);"
                                           "CREATE TABLE shici (id INTEGER PRIMARY KEY, zzid TEXT, Title TEXT, Text TEXT);")
                                    << 1;
}

void TestCatalogue_::openRefusesWhatIsNoCatalogue()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, schema);
    QFETCH(int, number);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Update.DLL"));
    if (content == "db") {
        // The block closes the connection before the file is read, so the bytes kept for
        // comparison are the finished ones.
        sqlite::Database db(path, sqlite::Database::Mode::ReadWriteCreate);
        db.execute(QStringLiteral("CREATE TABLE other (x)"));
        if (!schema.isEmpty())
            db.execute(schema);
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Taken before the open, to show at the end that a refused file keeps its bytes. A missing
    // file gives an empty array.
    const QByteArray before = QFile::exists(path) ? [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }()
                                                  : QByteArray();

    try {
        Catalogue::open(path);
        QFAIL("opening must fail");
    } catch (const DatabaseError &error) {
        // SQLite's extended codes keep the primary code in the low byte: 526 is 2 × 256 + 14, and
        // masking it with 0xFF gives 14.
        QCOMPARE(error.number() & 0xFF, number);
        QVERIFY(!error.description().isEmpty());
    }
    // Nothing was created or changed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), content.isEmpty() ? 0 : 1);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

void TestCatalogue_::openCreatesNothing()
{
    // Hidden and system entries are listed too, so a side file can't escape the comparison.
    const auto files = [this] { return QDir(m_cat->folder()).entryList(QDir::Files | QDir::Hidden | QDir::System); };
    const QStringList before = files();
    {
        // The connection closes at the end of the block, before the folder is listed again; files
        // that live only as long as a connection are gone by then.
        auto db = Catalogue::open(m_cat->path());
        QVERIFY(!db->isReadOnly());
        run(*db, Queries::allAuthors(), QStringLiteral("zz"));
    }
    // create must refuse a path that already holds a catalogue and leave its rows alone, which the
    // count at the end confirms.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, Catalogue::create(m_cat->path()));
    // No journal, lock or side file is left beside the catalogue.
    QCOMPARE(files(), before);
    QCOMPARE(m_cat->count(QStringLiteral("shici")), 5);
}

void TestCatalogue_::walCatalogueInAReadOnlyFolderSaysWhy()
{
    // A catalogue in write-ahead-log mode in a folder this user may not
    // write: SQLite cannot make the files it needs beside it.
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"readonly"_s);
    QVERIFY(QDir().mkdir(folder));
    const QString path = QDir(folder).filePath(u"Update.DLL"_s);
    QVERIFY(QFile::copy(m_cat->path(), path));
    {
        // The journal mode is stored in the database file, so it outlasts this connection. Closing
        // at the end of the block lets SQLite remove the log and shared-memory files, which would
        // otherwise spare the open from having to create them.
        sqlite::Database db(path, sqlite::Database::Mode::ReadWrite);
        db.execute(u"PRAGMA journal_mode = WAL"_s);
    }
    // The other user must be able to read the file, must not be able to write the folder, and must
    // be able to pass through the temporary directory, which Qt makes for its owner only. The
    // folder's mode is set back at the end so that it can be deleted.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);

    // Root may write any folder: the open runs as another user then.
    int pipe[2];
    QCOMPARE(::pipe(pipe), 0);
    const bool asAnotherUser = ::getuid() == 0;
    // Without root there is no fork and child is 0, so the block below runs in this same process.
    // As root it runs in the child only.
    const pid_t child = asAnotherUser ? ::fork() : 0;
    QVERIFY(child >= 0);
    if (child == 0) {
        QByteArray said = "opened";
        // The group has to change first: once the user id is no longer root, setgid would be
        // refused.
        if (asAnotherUser && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            said = "cannot become another user";
        else {
            try {
                Catalogue::open(path);
            } catch (const DatabaseError &error) {
                said = QByteArray::number(error.number()) + ' ' + error.description().toUtf8();
            }
        }
        // Nothing reads the pipe until this write is done, in the forked case too, where the
        // parent waits for the child first. The message therefore has to fit in the pipe's buffer.
        const bool written = ::write(pipe[1], said.constData(), size_t(said.size())) == said.size();
        // _exit ends the child on the spot. Returning would run the destructors of the temporary
        // directory and go on with the remaining tests a second time.
        if (asAnotherUser)
            ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    if (child > 0)
        QCOMPARE(::waitpid(child, nullptr, 0), child);
    QByteArray said;
    char buffer[4096];
    // read returns 0 only when no write end is open, which is why the parent's own end is closed
    // above before the loop.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, got);
    ::close(pipe[0]);
    ::chmod(QFile::encodeName(folder).constData(), 0755);

    const QString description = QString::fromUtf8(said);
    QVERIFY2(description != u"opened"_s, "a catalogue that cannot be read was opened");
    // The message has to give both the cause, write-ahead logging, and the folder by its path, so
    // that the user can tell what to change.
    QVERIFY2(description.contains(u"预写日志（WAL）模式"_s) && description.contains(u"文件夹 "_s + folder + u" 是只读的"_s),
        qPrintable(description));
    // The failed open must leave no log, lock or other side file in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
}

QTEST_GUILESS_MAIN(TestCatalogue_)
#include "tst_catalogue.moc"
