/*
 * Exercises the keeping and undoing of deletes against a real SQLite file, by deleting poems and
 * authors through the store, undoing, and comparing dumps of the rows taken before and after. The
 * tests work through the shared CatalogueConnection: init opens it on a newly built file, cleanup
 * closes it, and a test that reopens the file has to drop references to the old connection.
 * Catalogues of older or foreign layout are imitated by dropping tables or by writing the file
 * with plain SQL. The later tests follow a poem's tones through edits, deletes and undos, and
 * check that the search index stays current meanwhile.
 */
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/cataloguewriter.h"
#include "store/deletehistory.h"
#include "store/poemtones.h"
#include "store/searchindex.h"
#include "support/testfiles.h"
#include "writepaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Undoing a delete: the rows come back as they were stored, value for value
// and type for type, also after the program has ended in between; the
// search finds them again; only the last deletes are kept; and a delete
// whose id another row has taken since is refused without a change.

namespace {

// Gives -1 when the statement yields no row, so that a query without a result cannot pass for a
// count of 0.
qint64 count(sqlite::Database &db, const QString &sql)
{
    auto statement = db.prepare(sql);
    return statement.step() ? statement.integer(0) : -1;
}

// The hits keep the order in which the search returned them, and callers compare whole lists, so a
// change of the search's order shows up here as a failure.
QList<CatalogueId> found(SearchMode mode, const QString &text)
{
    QList<CatalogueId> hits;
    CatalogueStore::searchPoems(mode, text, hits);
    return hits;
}

} // namespace

// Qt Test runs each private slot as a test, with init before and cleanup after it, and once more
// for each row that the matching _data slot supplies. No test therefore sees what another one did
// to the catalogue.
class TestUndoDelete : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bringsTheRowsBackAsTheyWereAfterARestart_data();
    void bringsTheRowsBackAsTheyWereAfterARestart();
    void undoesTheDeletesLastFirst();
    void leavesThePageCacheAsItWas();
    void keepsOnlyTheLastDeletes();
    void refusesWhenAnIdWasTakenMeanwhile_data();
    void refusesWhenAnIdWasTakenMeanwhile();
    void refusesTheIdTheProgramGaveAgain();
    void anOlderCatalogueGainsTheTablesWithItsIndexCurrent();
    void aCatalogueKeepingDeletesGainsTheTonesTable();
    void aReadOnlyOlderCatalogueDeletesAsBefore();
    void tonesFollowTheText_data();
    void tonesFollowTheText();
    void aCatalogueWithoutTonesHasNone();

private:
    // The program's end and its next start on the catalogue.
    void restart();

    // Lives as long as the test object, so all tests use the same folder and file name; that is
    // why init removes the file first.
    QTemporaryDir m_dir;
    QString m_path;
    // The ids of the rows that build wrote, filled anew by each init; the tests name poems and
    // authors through it instead of through fixed numbers.
    WritePaths::Base m_base;
};

void TestUndoDelete::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("Update.DLL"));
    // Finds nothing before the first test, which is why the result is not checked.
    QFile::remove(m_path);
    m_base = WritePaths::build(m_path, WritePaths::Log::Short);
    CatalogueConnection = Catalogue::open(m_path);
    // Begin with nothing kept.
    while (CatalogueStore::undoLastDelete().outcome == CatalogueStore::UndoneDelete::Done) { }
    // The loop above also ends on a refused undo. This check makes sure it ended because the
    // history is empty.
    QVERIFY(!CatalogueStore::lastDelete());
}

void TestUndoDelete::cleanup()
{
    // Runs after a failed test too, so the next init does not remove and rebuild a file that is
    // still open.
    WritePaths::closeCatalogue();
}

// What a test finds after this was read from the file, not left over in the old connection.
// References to the old *CatalogueConnection must not be used afterwards.
void TestUndoDelete::restart()
{
    WritePaths::closeCatalogue();
    CatalogueConnection = Catalogue::open(m_path);
    // Creates the history's tables where they are missing. init leaves this step out, so a test
    // that needs to see a catalogue before it is prepared can still do so.
    DeleteHistory::prepare(*CatalogueConnection);
    SearchIndex::prepare(*CatalogueConnection);
}

void TestUndoDelete::bringsTheRowsBackAsTheyWereAfterARestart_data()
{
    QTest::addColumn<bool>("author");
    QTest::newRow("poem, a favourite") << false;
    QTest::newRow("author with their poems") << true;
}

void TestUndoDelete::bringsTheRowsBackAsTheyWereAfterARestart()
{
    QFETCH(bool, author);
    sqlite::Database &db = *CatalogueConnection;
    // One id kept as text, as another program may have written it.
    db.execute(QStringLiteral("UPDATE shici SET fav = NULL WHERE id = %1").arg(m_base.jingyesi));
    // Taken after the favourite was set to NULL. That poem belongs to the author deleted in the
    // second data row, so there the NULL has to survive both delete and undo; in the first row it
    // only has to stay untouched.
    const QStringList before = WritePaths::storedRows(db);
    const QStringList rowsBefore = WritePaths::rows(db);
    const QList<CatalogueId> favouritesBefore = CatalogueStore::favouriteIds();
    // Compared as an optional: if there was no biography before, there must be none afterwards
    // either.
    const std::optional<QString> biography = CatalogueStore::biography(m_base.libai);

    if (author)
        CatalogueStore::deleteAuthor(m_base.libai);
    else
        QVERIFY(CatalogueStore::deletePoem(m_base.jiangjinjiu));
    // Shows that the delete did something. Without it, a delete without effect would make the
    // comparison with the rows from before pass trivially.
    QVERIFY(WritePaths::storedRows(db) != before);
    QVERIFY(found(SearchMode::Title, QStringLiteral("将进酒")).isEmpty());

    // The first restart lies between delete and undo, so the kept rows must come from the file.
    restart();
    const std::optional<CatalogueStore::KeptDelete> kept = CatalogueStore::lastDelete();
    QVERIFY(kept);
    QCOMPARE(kept->kind, author ? CatalogueStore::KeptDelete::Author : CatalogueStore::KeptDelete::Poem);
    QCOMPARE(kept->id, author ? m_base.libai : m_base.jiangjinjiu);
    // The same for both data rows: a kept poem names its author, a kept author names itself.
    QCOMPARE(kept->authorId, m_base.libai);
    QCOMPARE(kept->name, author ? QStringLiteral("李白") : QStringLiteral("将进酒"));

    const CatalogueStore::UndoneDelete undone = CatalogueStore::undoLastDelete();
    QCOMPARE(undone.outcome, CatalogueStore::UndoneDelete::Done);
    const QList<CatalogueId> poems = author ? QList<CatalogueId> {m_base.jingyesi, m_base.jiangjinjiu, m_base.shudaonan}
                                            : QList<CatalogueId> {m_base.jiangjinjiu};
    // The list must match in order as well as in content. For an author it holds all the poems
    // that came back, for a poem just that one.
    QCOMPARE(undone.poems, poems);
    // init emptied the history and one delete was made since, so one undo must leave nothing.
    QVERIFY(!CatalogueStore::lastDelete());

    // The second restart shows that the undo itself reached the file.
    restart();
    // A new reference, because db belongs to a connection that has been closed since.
    sqlite::Database &again = *CatalogueConnection;
    QCOMPARE(WritePaths::storedRows(again), before);
    QCOMPARE(WritePaths::rows(again), rowsBefore);
    QCOMPARE(WritePaths::integrity(again), QStringLiteral("ok"));
    QCOMPARE(CatalogueStore::favouriteIds(), favouritesBefore);
    QVERIFY(CatalogueStore::readPoem(m_base.jiangjinjiu)->favourite);
    QCOMPARE(CatalogueStore::biography(m_base.libai), biography);
    // The search finds them again, through its index as by LIKE.
    QVERIFY(SearchIndex::isCurrent(again));
    QCOMPARE(found(SearchMode::Title, QStringLiteral("将进酒")), QList<CatalogueId> {m_base.jiangjinjiu});
    // Asked only for the author, as only then does poems hold all that the author search should
    // find.
    if (author)
        QCOMPARE(found(SearchMode::Author, QStringLiteral("李白")), poems);
    QCOMPARE(WritePaths::searchMismatches(WritePaths::probes(rowsBefore, QStringList())), QStringList());
    // The kept copies go with the undo; rows left here would pile up in the file without a delete
    // they belong to.
    QCOMPARE(count(again, QStringLiteral("SELECT count(*) FROM undo_shici")), 0);
    QCOMPARE(count(again, QStringLiteral("SELECT count(*) FROM undo_zuozhe")), 0);
}

void TestUndoDelete::undoesTheDeletesLastFirst()
{
    // The first poem is deleted before its own author, so the undo must bring the author back
    // before that poem. Undoing in any other order would show in the list of names.
    sqlite::Database &db = *CatalogueConnection;
    const QStringList before = WritePaths::storedRows(db);
    QVERIFY(CatalogueStore::deletePoem(m_base.jiangjinjiu));
    CatalogueStore::deleteAuthor(m_base.libai);
    QVERIFY(CatalogueStore::deletePoem(m_base.chunwang));

    QStringList undone;
    for (;;) {
        const CatalogueStore::UndoneDelete next = CatalogueStore::undoLastDelete();
        // Any outcome but Done ends the loop, a refusal included; the list of names below would
        // then be too short.
        if (next.outcome != CatalogueStore::UndoneDelete::Done)
            break;
        undone << next.what.name;
    }
    QCOMPARE(undone, (QStringList {QStringLiteral("春望"), QStringLiteral("李白"), QStringLiteral("将进酒")}));
    QCOMPARE(WritePaths::storedRows(db), before);
}

void TestUndoDelete::leavesThePageCacheAsItWas()
{
    // The undo raises the connection's page cache for its own write only.
    sqlite::Database &db = *CatalogueConnection;
    // The setting holds for this connection only and is not written to the file, so it must be
    // read back on the same connection, without a restart in between.
    db.execute(QStringLiteral("PRAGMA cache_size = 321"));
    const auto cacheSize = [&db] {
        auto size = db.prepare(QStringLiteral("PRAGMA cache_size"));
        return size.step() ? size.integer(0) : 0;
    };
    CatalogueStore::deleteAuthor(m_base.libai);
    QCOMPARE(CatalogueStore::undoLastDelete().outcome, CatalogueStore::UndoneDelete::Done);
    QCOMPARE(cacheSize(), 321);
    // The way out with nothing to undo is checked as well, since it too must leave the setting
    // alone.
    QCOMPARE(CatalogueStore::undoLastDelete().outcome, CatalogueStore::UndoneDelete::NothingKept);
    QCOMPARE(cacheSize(), 321);
}

void TestUndoDelete::keepsOnlyTheLastDeletes()
{
    sqlite::Database &db = *CatalogueConnection;
    // How many deletes go beyond the limit, and so how many of the oldest must be dropped.
    const int extra = 5;
    QList<CatalogueId> poems;
    for (int i = 0; i < DeleteHistory::kKept + extra; ++i)
        poems << CatalogueStore::addPoem(m_base.dufu, QStringLiteral("题%1").arg(i), QStringLiteral("诗%1").arg(i), QString());
    for (const CatalogueId poem : std::as_const(poems))
        QVERIFY(CatalogueStore::deletePoem(poem));
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM undo_deletes")), DeleteHistory::kKept);
    // Each delete here is of one poem, so the kept poems must number the same as the kept deletes.
    // A higher count would mean that a dropped delete left its rows behind.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM undo_shici")), DeleteHistory::kKept);

    QList<CatalogueId> back;
    for (;;) {
        const CatalogueStore::UndoneDelete next = CatalogueStore::undoLastDelete();
        if (next.outcome != CatalogueStore::UndoneDelete::Done)
            break;
        back += next.poems;
    }
    // The first deletes fell out, and the undo runs from the last one back. If the limit were 3,
    // poems 0 to 7 would be deleted, 0 to 4 dropped, and 7, 6, 5 would come back in that order.
    QList<CatalogueId> newest = poems.mid(extra);
    std::reverse(newest.begin(), newest.end());
    QCOMPARE(back, newest);
    // The dropped ones are gone for good, even after the history has been emptied.
    for (int i = 0; i < extra; ++i)
        QVERIFY(!CatalogueStore::readPoem(poems.at(i)));
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM undo_shici")), 0);
}

void TestUndoDelete::refusesWhenAnIdWasTakenMeanwhile_data()
{
    // author says what is deleted, takenByPoem in which table the foreign row is put, and
    // takenName which kept row is then in the way.
    QTest::addColumn<bool>("author");
    QTest::addColumn<bool>("takenByPoem");
    QTest::addColumn<QString>("takenName");

    // A row another program wrote under a kept id.
    QTest::newRow("poem's id") << false << true << QStringLiteral("将进酒");
    QTest::newRow("author's id") << true << false << QStringLiteral("李白");
    // Deleting the author frees the ids of the poems too. One of them being taken is enough to
    // refuse the whole undo, though the author's own id is still free.
    QTest::newRow("id of the author's poem") << true << true << QStringLiteral("将进酒");
}

void TestUndoDelete::refusesWhenAnIdWasTakenMeanwhile()
{
    QFETCH(bool, author);
    QFETCH(bool, takenByPoem);
    QFETCH(QString, takenName);
    sqlite::Database &db = *CatalogueConnection;
    if (author)
        CatalogueStore::deleteAuthor(m_base.libai);
    else
        QVERIFY(CatalogueStore::deletePoem(m_base.jiangjinjiu));
    // Written with plain SQL, past the store, under the id just freed.
    db.execute(takenByPoem
            ? QStringLiteral("INSERT INTO shici (id, zzid, Title) VALUES (%1, '99', '别的诗')").arg(m_base.jiangjinjiu)
            : QStringLiteral("INSERT INTO zuozhe (id, zz, niandaiid) VALUES (%1, '别人', '1')").arg(m_base.libai));
    // Taken after the foreign row was added, so a difference later can only come from the refused
    // undo.
    const QStringList everything = WritePaths::everything(db);

    const CatalogueStore::UndoneDelete undone = CatalogueStore::undoLastDelete();
    QCOMPARE(undone.outcome, CatalogueStore::UndoneDelete::IdTaken);
    QCOMPARE(undone.takenByPoem, takenByPoem);
    QCOMPARE(undone.takenId, takenByPoem ? m_base.jiangjinjiu : m_base.libai);
    // This is the name of the kept row that cannot return, not of the row that took its place:
    // 将进酒, not 别的诗.
    QCOMPARE(undone.takenName, takenName);
    QCOMPARE(undone.what.name, author ? QStringLiteral("李白") : QStringLiteral("将进酒"));
    // Nothing changed: the kept delete stays too, for when the id is free.
    QCOMPARE(WritePaths::everything(db), everything);
    QVERIFY(CatalogueStore::lastDelete());
}

void TestUndoDelete::refusesTheIdTheProgramGaveAgain()
{
    // A catalogue another program made hands out the highest id again once
    // its row is gone; the program's own never does (AUTOINCREMENT).
    WritePaths::closeCatalogue();
    // The built file gives way to one whose id columns lack AUTOINCREMENT. The inner block below
    // closes its connection before restart opens the file.
    QFile::remove(m_path);
    {
        sqlite::Database db(m_path, sqlite::Database::Mode::ReadWriteCreate);
        db.execute(QStringLiteral("CREATE TABLE niandai (id INTEGER PRIMARY KEY, niandai TEXT);"
                                  "CREATE TABLE zuozhe (id INTEGER PRIMARY KEY, zz TEXT, niandaiid TEXT);"
                                  "CREATE TABLE xiaozhuan (zzid TEXT, Text TEXT);"
                                  "CREATE TABLE shici (id INTEGER PRIMARY KEY, zzid TEXT, Title TEXT, Text TEXT, js TEXT,"
                                  " fav TEXT DEFAULT '0');"
                                  "INSERT INTO niandai VALUES (1, '唐');"
                                  "INSERT INTO zuozhe VALUES (1, '李白', '1');"
                                  "INSERT INTO shici VALUES (1, '1', '静夜思', '床前明月光', '', '0'),"
                                  " (2, '1', '将进酒', '君不见', '', '1');"));
    }
    restart();
    // The undo tables are not among those created above; restart added them, and without them the
    // delete below would not be kept.
    QVERIFY(DeleteHistory::isKept(*CatalogueConnection));
    QVERIFY(CatalogueStore::deletePoem(2));
    // Poem 2 was the highest id. With it gone the highest is 1, so SQLite gives the new poem 1 + 1
    // = 2, the id the kept delete still needs.
    QCOMPARE(CatalogueStore::addPoem(1, QStringLiteral("蜀道难"), QStringLiteral("噫吁嚱"), QString()), CatalogueId(2));
    const QStringList before = WritePaths::everything(*CatalogueConnection);
    const CatalogueStore::UndoneDelete undone = CatalogueStore::undoLastDelete();
    QCOMPARE(undone.outcome, CatalogueStore::UndoneDelete::IdTaken);
    QCOMPARE(undone.takenId, CatalogueId(2));
    QCOMPARE(WritePaths::everything(*CatalogueConnection), before);
    // The new poem must stand; an undo that overwrote it would show 将进酒 here.
    QCOMPARE(CatalogueStore::readPoem(2)->title, QStringLiteral("蜀道难"));
}

void TestUndoDelete::anOlderCatalogueGainsTheTablesWithItsIndexCurrent()
{
    sqlite::Database &db = *CatalogueConnection;
    // As a version before the delete history wrote it.
    db.execute(QStringLiteral("DROP TABLE undo_deletes; DROP TABLE undo_zuozhe; DROP TABLE undo_shici;"));
    // Built after the drop, so that the test starts from an index that is current for these
    // tables. Otherwise the check after the upgrade would prove nothing.
    SearchIndex::build(db);
    QVERIFY(SearchIndex::isCurrent(db));
    QVERIFY(!DeleteHistory::isKept(db));
    // Without the tables a delete is made as before, and nothing is kept.
    const QStringList before = WritePaths::storedRows(db);
    QVERIFY(CatalogueStore::deletePoem(m_base.chunwang));
    QVERIFY(!CatalogueStore::lastDelete());
    QCOMPARE(CatalogueStore::undoLastDelete().outcome, CatalogueStore::UndoneDelete::NothingKept);
    // This delete is final, one row less, and the same count is expected at the end of the test.
    QCOMPARE(WritePaths::storedRows(db).size(), before.size() - 1);

    WritePaths::closeCatalogue();
    // Opened by hand instead of through restart, which would also call SearchIndex::prepare and
    // could hide an index that adding the tables had made stale.
    CatalogueConnection = Catalogue::open(m_path);
    DeleteHistory::prepare(*CatalogueConnection);
    QVERIFY(DeleteHistory::isKept(*CatalogueConnection));
    // Current as it was, not to be built anew: the new tables are none of
    // its business.
    QVERIFY(SearchIndex::isCurrent(*CatalogueConnection));
    CatalogueStore::deleteAuthor(m_base.sushi);
    QCOMPARE(CatalogueStore::undoLastDelete().outcome, CatalogueStore::UndoneDelete::Done);
    // Still one less than at first: the author's delete was undone in full, while the poem deleted
    // without a history stays away.
    QCOMPARE(WritePaths::storedRows(*CatalogueConnection).size(), before.size() - 1);
    QCOMPARE(found(SearchMode::Title, QStringLiteral("水调歌头")), QList<CatalogueId> {m_base.shuidiao});
}

// As the version before the tones were kept with a delete wrote it.
void TestUndoDelete::aCatalogueKeepingDeletesGainsTheTonesTable()
{
    // The other undo tables stay, so the delete below is still kept, only without a place for
    // tones. The undo after the upgrade must cope with such a delete.
    CatalogueConnection->execute(QStringLiteral("DROP TABLE undo_poem_tones;"));
    SearchIndex::build(*CatalogueConnection);
    QVERIFY(CatalogueStore::deletePoem(m_base.chunwang));
    QVERIFY(CatalogueStore::lastDelete());
    WritePaths::closeCatalogue();
    CatalogueConnection = Catalogue::open(m_path);
    // Must add the one missing table and leave the deletes already kept as they are.
    DeleteHistory::prepare(*CatalogueConnection);
    QVERIFY(CatalogueConnection->hasTables({QStringLiteral("undo_poem_tones")}));
    QVERIFY(SearchIndex::isCurrent(*CatalogueConnection));
    // The delete made before is still there to undo.
    QCOMPARE(CatalogueStore::undoLastDelete().outcome, CatalogueStore::UndoneDelete::Done);
    QVERIFY(CatalogueStore::readPoem(m_base.chunwang));
}

void TestUndoDelete::aReadOnlyOlderCatalogueDeletesAsBefore()
{
    CatalogueConnection->execute(QStringLiteral("DROP TABLE undo_deletes; DROP TABLE undo_zuozhe; DROP TABLE undo_shici;"));
    WritePaths::closeCatalogue();
    QFile file(m_path);
    const QFileDevice::Permissions writable = file.permissions();
    // Set while the catalogue is closed, so that the next open meets a file it cannot write.
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray bytes = fileContent(m_path);
    // Both prepare calls run on the read-only file. They must get by without their tables instead
    // of failing.
    restart();
    QVERIFY(CatalogueConnection->isReadOnly());
    QVERIFY(!DeleteHistory::isKept(*CatalogueConnection));
    QVERIFY(!CatalogueStore::lastDelete());
    WritePaths::closeCatalogue();
    // Compared after closing, so that anything written while closing would show as well.
    QCOMPARE(fileContent(m_path), bytes);
    // Put back because the file stays in the shared folder and the next init has to remove it.
    QVERIFY(file.setPermissions(writable));
}

namespace {

// Tones for the poem's text as it is: one symbol per code point.
QString tonesFor(CatalogueId poemId)
{
    // Not real tones but a pattern that depends on the text, by the parity of the code point: 床
    // (U+5E8A) is even and gets kOblique, 前 (U+524D) is odd and gets kLevel.
    QString tones;
    // Goes by UCS-4, so a character outside the basic plane gives one symbol, not one for each
    // half of its surrogate pair.
    for (const uint c : CatalogueStore::readPoem(poemId).value().text.toUcs4())
        tones += QChar::isPunct(c) || QChar::isSpace(c) ? Tones::kNone : (c % 2 ? Tones::kLevel : Tones::kOblique);
    return tones;
}

} // namespace

void TestUndoDelete::tonesFollowTheText_data()
{
    // The two flags say whose tones must still be shown at the end. Only a changed text costs a
    // poem its tones, and only that poem.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("jingyesiKeeps");
    QTest::addColumn<bool>("chunwangKeeps");
    QTest::newRow("title changed, text as it was") << "title" << true << true;
    QTest::newRow("text changed") << "text" << false << true;
    QTest::newRow("poem deleted, then undone") << "delete" << true << true;
    QTest::newRow("author deleted, then undone") << "author" << true << true;
    QTest::newRow("another author deleted, then undone") << "other author" << true << true;
}

void TestUndoDelete::tonesFollowTheText()
{
    QFETCH(QString, change);
    QFETCH(bool, jingyesiKeeps);
    QFETCH(bool, chunwangKeeps);
    sqlite::Database &db = *CatalogueConnection;
    {
        // As the importer writes them; the new table leaves the index current.
        sqlite::WriteBlock block(db);
        // Asked before the writer adds the tones table. tablesAdded is then called only for an
        // index that was current, so a stale one is not passed off as current.
        const bool indexCurrent = SearchIndex::isCurrent(db);
        CatalogueWriter writer(db);
        for (const CatalogueId poem : {m_base.jingyesi, m_base.chunwang})
            writer.addTones(QString::number(poem), tonesFor(poem));
        if (indexCurrent)
            SearchIndex::tablesAdded(db);
        block.commit();
    }
    // The expected tones are worked out from the texts before the change, so they can be compared
    // with what the store shows afterwards.
    const QString jingyesi = tonesFor(m_base.jingyesi);
    const QString chunwang = tonesFor(m_base.chunwang);
    QCOMPARE(CatalogueStore::poemTones(m_base.jingyesi), jingyesi);
    const ::Poem poem = CatalogueStore::readPoem(m_base.jingyesi).value();

    if (change == QLatin1String("title")) {
        // Text and notes are handed back unchanged: an update that rewrites the same text must not
        // cost the tones.
        QVERIFY(CatalogueStore::updatePoem(m_base.jingyesi, QStringLiteral("夜思"), poem.text, poem.notes));
    } else if (change == QLatin1String("text")) {
        // One more character is enough: the stored tones are now a symbol short of the text.
        QVERIFY(CatalogueStore::updatePoem(m_base.jingyesi, poem.title, poem.text + QStringLiteral("。"), poem.notes));
    } else if (change == QLatin1String("delete")) {
        QVERIFY(CatalogueStore::deletePoem(m_base.jingyesi));
        // Gone with the poem, and kept with the delete.
        QCOMPARE(CatalogueStore::poemTones(m_base.jingyesi), std::nullopt);
        QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM undo_poem_tones")), 1);
        QCOMPARE(CatalogueStore::undoLastDelete().outcome, CatalogueStore::UndoneDelete::Done);
    } else if (change == QLatin1String("author")) {
        CatalogueStore::deleteAuthor(m_base.libai);
        QCOMPARE(CatalogueStore::undoLastDelete().outcome, CatalogueStore::UndoneDelete::Done);
    } else {
        // Here the delete and its undo concern another author, so the tones of jingyesi must come
        // through untouched.
        CatalogueStore::deleteAuthor(m_base.dufu);
        QCOMPARE(CatalogueStore::undoLastDelete().outcome, CatalogueStore::UndoneDelete::Done);
    }
    QVERIFY(CatalogueStore::readPoem(m_base.jingyesi));
    QCOMPARE(CatalogueStore::poemTones(m_base.jingyesi), jingyesiKeeps ? std::optional<QString>(jingyesi) : std::nullopt);
    QCOMPARE(CatalogueStore::poemTones(m_base.chunwang), chunwangKeeps ? std::optional<QString>(chunwang) : std::nullopt);
    // The flags add up to the rows expected: 0 + 1 = 1 after the text change, 1 + 1 = 2 otherwise.
    // The outdated tones must thus be removed from the table, not merely hidden.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM poem_tones")), qint64(jingyesiKeeps) + qint64(chunwangKeeps));
    // An undone delete takes its kept tones along.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM undo_poem_tones")), 0);
    // The search index stays current through it all.
    QVERIFY(SearchIndex::isCurrent(db));
}

void TestUndoDelete::aCatalogueWithoutTonesHasNone()
{
    sqlite::Database &db = *CatalogueConnection;
    // The built catalogue has no tones table, so the edit and the two deletes below must work
    // without one, and must not create it.
    QVERIFY(!PoemTones::isKept(db));
    QCOMPARE(CatalogueStore::poemTones(m_base.jingyesi), std::nullopt);
    const ::Poem poem = CatalogueStore::readPoem(m_base.jingyesi).value();
    QVERIFY(CatalogueStore::updatePoem(m_base.jingyesi, poem.title, poem.text + QStringLiteral("。"), poem.notes));
    QVERIFY(CatalogueStore::deletePoem(m_base.jiangjinjiu));
    CatalogueStore::deleteAuthor(m_base.dufu);
    QVERIFY(!PoemTones::isKept(db));

    // Tones whose text another program changed behind the store's back show none.
    {
        // Writing tones brings the table into being, here for the text as the edit above left it.
        CatalogueWriter writer(db);
        writer.addTones(QString::number(m_base.jingyesi), tonesFor(m_base.jingyesi));
    }
    // The tones must show first; otherwise their absence after the change below would prove
    // nothing.
    QVERIFY(CatalogueStore::poemTones(m_base.jingyesi));
    db.execute(QStringLiteral("UPDATE shici SET Text = Text || '月' WHERE id = %1").arg(m_base.jingyesi));
    QCOMPARE(CatalogueStore::poemTones(m_base.jingyesi), std::nullopt);
}

// Supplies a main with a QCoreApplication and no windows. The moc file has to be included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestUndoDelete)
#include "tst_undodelete.moc"
