#include "store/backups.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "support/testfiles.h"
#include "writepaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// The daily copies the store makes before the first write of a day, the
// seven it keeps, and restoring one: the rows come back byte for byte, and
// a file that is no whole catalogue is refused with nothing changed.

namespace {

// The rows of a catalogue file, read on a connection of its own.
QStringList storedRowsOf(const QString &path)
{
    sqlite::Database db(path, sqlite::Database::Mode::ReadOnly);
    return WritePaths::storedRows(db);
}

QStringList backupNames(const QString &catalogue)
{
    QStringList names = QDir(Backups::folderOf(catalogue)).entryList(QDir::Files);
    names.sort();
    return names;
}

const QDate kFirstDay(2026, 12, 17);

} // namespace

class TestBackups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backsUpOnceADayBeforeTheFirstWrite();
    void keepsTheLastSevenDays();
    void removesWhatACopyCutShortLeft();
    void restoringBringsTheRowsBackByteForByte();
    void refusesAFileThatIsNoWholeCatalogue_data();
    void refusesAFileThatIsNoWholeCatalogue();
    void anUnwritableFolderLetsTheWriteThroughAndSaysSoOnce();
    void listsTheBackupsWithTheirPoems();

private:
    void setDay(QDate day) { m_day = day; }

    QTemporaryDir m_dir;
    QString m_path;
    WritePaths::Base m_base;
    QDate m_day = kFirstDay;
    QStringList m_told;
};

void TestBackups::init()
{
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
    m_path = m_dir.filePath(QStringLiteral("Update.DLL"));
    // Built on another day, so that the test's own days begin with no copy.
    m_day = kFirstDay.addYears(-1);
    Backups::setToday([this] { return m_day; });
    m_base = WritePaths::build(m_path, WritePaths::Log::Short);
    QDir(Backups::folderOf(m_path)).removeRecursively();
    m_day = kFirstDay;
    m_told.clear();
    Backups::setFailureHook([this](const QString &message) { m_told << message; });
    CatalogueConnection = Catalogue::open(m_path);
}

void TestBackups::cleanup()
{
    WritePaths::closeCatalogue();
    Backups::setToday({});
    Backups::setFailureHook({});
}

void TestBackups::backsUpOnceADayBeforeTheFirstWrite()
{
    const QStringList before = WritePaths::storedRows(*CatalogueConnection);
    QVERIFY(!QFileInfo::exists(Backups::folderOf(m_path)));

    CatalogueStore::addEra(QStringLiteral("元"));
    const QString first = Backups::dailyPath(m_path, kFirstDay);
    QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Update-2026-12-17.DLL"));
    QCOMPARE(backupNames(m_path), QStringList {QStringLiteral("Update-2026-12-17.DLL")});
    // The copy holds the catalogue as it was before that write.
    QCOMPARE(storedRowsOf(first), before);
    const QByteArray firstCopy = fileContent(first);

    // Later writes the same day leave the copy as it is.
    QVERIFY(CatalogueStore::setFavourite(m_base.jingyesi, true));
    CatalogueStore::deletePoem(m_base.chunwang);
    QCOMPARE(backupNames(m_path).size(), 1);
    QCOMPARE(fileContent(first), firstCopy);

    // The next day's first write makes the next copy, of the catalogue then.
    const QStringList secondDay = WritePaths::storedRows(*CatalogueConnection);
    setDay(kFirstDay.addDays(1));
    CatalogueStore::undoLastDelete();
    QCOMPARE(
        backupNames(m_path), (QStringList {QStringLiteral("Update-2026-12-17.DLL"), QStringLiteral("Update-2026-12-18.DLL")}));
    QCOMPARE(storedRowsOf(Backups::dailyPath(m_path, m_day)), secondDay);
    QVERIFY(m_told.isEmpty());
}

void TestBackups::keepsTheLastSevenDays()
{
    // A copy made before a restore is no day's and is not counted.
    const QString beforeRestore = Backups::saveBeforeRestore(*CatalogueConnection);
    for (int day = 0; day < 10; ++day) {
        setDay(kFirstDay.addDays(day));
        CatalogueStore::addEra(QStringLiteral("朝代%1").arg(day));
    }
    QStringList expected;
    for (int day = 3; day < 10; ++day)
        expected << QFileInfo(Backups::dailyPath(m_path, kFirstDay.addDays(day))).fileName();
    expected << QFileInfo(beforeRestore).fileName();
    expected.sort();
    QCOMPARE(backupNames(m_path), expected);
    // The newest holds the catalogue before the last day's write.
    const QStringList rows = storedRowsOf(Backups::dailyPath(m_path, kFirstDay.addDays(9)));
    QVERIFY(std::ranges::any_of(
        rows, [](const QString &row) { return row.contains(QString::fromLatin1(QStringLiteral("朝代8").toUtf8().toHex())); }));
    QVERIFY(std::ranges::none_of(
        rows, [](const QString &row) { return row.contains(QString::fromLatin1(QStringLiteral("朝代9").toUtf8().toHex())); }));
}

void TestBackups::removesWhatACopyCutShortLeft()
{
    const QString folder = Backups::folderOf(m_path);
    QVERIFY(QDir().mkpath(folder));
    const QString partial = Backups::dailyPath(m_path, kFirstDay.addDays(-1)) + QStringLiteral(".partial");
    for (const QString &left : QStringList {partial, partial + QStringLiteral("-journal")}) {
        QFile file(left);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("half a copy");
    }
    CatalogueStore::addEra(QStringLiteral("元"));
    QCOMPARE(backupNames(m_path), QStringList {QStringLiteral("Update-2026-12-17.DLL")});
}

void TestBackups::restoringBringsTheRowsBackByteForByte()
{
    sqlite::Database &db = *CatalogueConnection;
    const QStringList before = WritePaths::storedRows(db);
    const QStringList rowsBefore = WritePaths::rows(db);
    CatalogueStore::deleteAuthor(m_base.libai);
    CatalogueStore::addPoem(m_base.dufu, QStringLiteral("月夜"), QStringLiteral("今夜鄜州月"), QString());
    QVERIFY(CatalogueStore::updatePoem(m_base.shuidiao, QStringLiteral("改"), QStringLiteral("改"), QString()));
    const QStringList changed = WritePaths::storedRows(db);
    QVERIFY(changed != before);

    const CatalogueStore::RestoredBackup restored = CatalogueStore::restoreBackup(Backups::dailyPath(m_path, kFirstDay));
    QCOMPARE(restored.outcome, CatalogueStore::RestoredBackup::Done);
    QCOMPARE(WritePaths::storedRows(db), before);
    QCOMPARE(WritePaths::integrity(db), QStringLiteral("ok"));
    // The catalogue as it was is kept beside the days, under its own name.
    QVERIFY(QFileInfo(restored.savedAs).fileName().startsWith(QStringLiteral("Update-before-restore-2026-12-17-")));
    QCOMPARE(storedRowsOf(restored.savedAs), changed);
    // The search and the store read the restored rows.
    QCOMPARE(WritePaths::searchMismatches(WritePaths::probes(rowsBefore, WritePaths::rows(db))), QStringList());
    QCOMPARE(CatalogueStore::author(m_base.libai)->name, QStringLiteral("李白"));
    QList<CatalogueId> hits;
    CatalogueStore::searchPoems(SearchMode::Title, QStringLiteral("将进酒"), hits);
    QVERIFY(std::ranges::equal(hits, QList<CatalogueId> {m_base.jiangjinjiu}));

    // After a restart too.
    WritePaths::closeCatalogue();
    CatalogueConnection = Catalogue::open(m_path);
    QCOMPARE(WritePaths::storedRows(*CatalogueConnection), before);
}

void TestBackups::refusesAFileThatIsNoWholeCatalogue_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << QStringLiteral("text");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("database without the tables") << QStringLiteral("other database");
    QTest::newRow("corrupt catalogue") << QStringLiteral("corrupt");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("the catalogue itself") << QStringLiteral("itself");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestBackups::refusesAFileThatIsNoWholeCatalogue()
{
    QFETCH(QString, kind);
    // A whole copy first (the day's), and a change after it.
    CatalogueStore::addEra(QStringLiteral("元"));
    const QString good = Backups::dailyPath(m_path, kFirstDay);
    const QString candidate = m_dir.filePath(QStringLiteral("candidate.DLL"));
    QString path = candidate;
    if (kind == QStringLiteral("text")) {
        QFile file(candidate);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("床前明月光\n").repeated(500).toUtf8());
    } else if (kind == QStringLiteral("empty")) {
        QFile file(candidate);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (kind == QStringLiteral("other database")) {
        sqlite::Database other(candidate, sqlite::Database::Mode::ReadWriteCreate);
        other.execute(
            QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT); INSERT INTO notes (body) VALUES ('x')"));
    } else if (kind == QStringLiteral("corrupt")) {
        // A good copy with a page in its middle overwritten.
        QVERIFY(QFile::copy(good, candidate));
        QFile file(candidate);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 pages = file.size() / 4096;
        QVERIFY(pages > 4);
        file.seek(pages / 2 * 4096);
        file.write(QByteArray(4096, '\xa5'));
    } else if (kind == QStringLiteral("missing")) {
        path = m_dir.filePath(QStringLiteral("nowhere.DLL"));
    } else if (kind == QStringLiteral("itself")) {
        path = m_path;
    } else if (kind == QStringLiteral("folder")) {
        QVERIFY(QDir().mkpath(candidate + QStringLiteral("-folder")));
        path = candidate + QStringLiteral("-folder");
    }
    const QStringList before = WritePaths::storedRows(*CatalogueConnection);
    const QByteArray fileBefore = fileContent(m_path);
    const QStringList backupsBefore = backupNames(m_path);

    const CatalogueStore::RestoredBackup restored = CatalogueStore::restoreBackup(path);
    QCOMPARE(restored.outcome, CatalogueStore::RestoredBackup::Refused);
    QVERIFY(!restored.reason.isEmpty());
    QVERIFY(restored.savedAs.isEmpty());
    QCOMPARE(WritePaths::storedRows(*CatalogueConnection), before);
    QCOMPARE(fileContent(m_path), fileBefore);
    QCOMPARE(backupNames(m_path), backupsBefore);
    QFile::remove(candidate);
}

void TestBackups::anUnwritableFolderLetsTheWriteThroughAndSaysSoOnce()
{
    // A file where the folder should be: no copy can be made there, for
    // root as for anyone.
    QFile blocker(Backups::folderOf(m_path));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const std::optional<CatalogueId> era = CatalogueStore::addEraIfNew(QStringLiteral("元"));
    QVERIFY(era);
    QVERIFY(CatalogueStore::eraNameExists(QStringLiteral("元")));
    QCOMPARE(m_told.size(), 1);
    QVERIFY(m_told.constFirst().contains(QDir::toNativeSeparators(Backups::folderOf(m_path))));

    // Later writes, also on a later day, go through without a second word.
    QVERIFY(CatalogueStore::setFavourite(m_base.chunwang, true));
    setDay(kFirstDay.addDays(1));
    CatalogueStore::addPoem(m_base.dufu, QStringLiteral("月夜"), QStringLiteral("今夜鄜州月"), QString());
    QVERIFY(CatalogueStore::poemTitleExists(QStringLiteral("月夜")));
    QCOMPARE(m_told.size(), 1);
    QVERIFY(QFileInfo(Backups::folderOf(m_path)).isFile());
}

void TestBackups::listsTheBackupsWithTheirPoems()
{
    const qint64 poems = qint64(WritePaths::storedRows(*CatalogueConnection).filter(QStringLiteral("shici|")).size());
    CatalogueStore::addEra(QStringLiteral("元"));
    setDay(kFirstDay.addDays(1));
    CatalogueStore::addPoem(m_base.dufu, QStringLiteral("月夜"), QStringLiteral("今夜鄜州月"), QString());
    // Not a catalogue, under a backup's name: listed, without a count.
    QFile broken(Backups::dailyPath(m_path, kFirstDay.addDays(-3)));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a catalogue");
    broken.close();
    // Someone else's file in the folder is no backup.
    QFile other(QDir(Backups::folderOf(m_path)).filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    const QList<Backups::Backup> found = Backups::list(m_path);
    QCOMPARE(found.size(), 3);
    QCOMPARE(found.at(0).day, kFirstDay.addDays(1));
    QCOMPARE(found.at(0).poems.value_or(-1), poems);
    QCOMPARE(found.at(0).bytes, QFileInfo(found.at(0).path).size());
    QCOMPARE(found.at(1).day, kFirstDay);
    QCOMPARE(found.at(1).poems.value_or(-1), poems);
    QCOMPARE(found.at(2).day, kFirstDay.addDays(-3));
    QVERIFY(!found.at(2).poems);
    QVERIFY(!found.at(0).beforeRestore);
}

QTEST_GUILESS_MAIN(TestBackups)

#include "tst_backups.moc"
