// Two copies of the program on one catalogue, each in its own process: a
// lock the other holds is waited for, as the lock wait says, whatever the
// first statement is; a write waits for the other's transaction instead of
// failing at once; and the file stays whole.
#include "store/catalogue.h"
#include "store/cataloguelock.h"
#include "store/cataloguestore.h"
#include "store/databaseerror.h"
#include "store/searchindex.h"
#include "support/otherinstance.h"
#include "support/testcatalogue.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <functional>
#include <poll.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

QString integrity(const QString &path)
{
    sqlite::Database db(path, sqlite::Database::Mode::ReadOnly, 30000);
    auto check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    while (check.step())
        lines << check.text(0);
    return lines.join(QLatin1Char('\n'));
}

qint64 scalar(const QString &path, const QString &sql)
{
    sqlite::Database db(path, sqlite::Database::Mode::ReadOnly, 30000);
    auto statement = db.prepare(sql);
    return statement.step() ? statement.integer(0) : -1;
}

// The program's writes, one user action each, on the small catalogue below.
struct Write
{
    const char *name;
    std::function<void(CatalogueId era, CatalogueId author, CatalogueId poem)> run;
};

const QList<Write> &writes()
{
    static const QList<Write> all = {
        {"add a poem",
            [](CatalogueId, CatalogueId author, CatalogueId) {
                CatalogueStore::addPoem(author, QStringLiteral("登高"), QStringLiteral("风急天高"), QString());
            }},
        {"edit a poem",
            [](CatalogueId, CatalogueId, CatalogueId poem) {
                QVERIFY(CatalogueStore::updatePoem(poem, QStringLiteral("静夜思"), QStringLiteral("举头望明月"), QString()));
            }},
        {"mark a favourite",
            [](CatalogueId, CatalogueId, CatalogueId poem) { QVERIFY(CatalogueStore::setFavourite(poem, true)); }},
        {"delete a poem", [](CatalogueId, CatalogueId, CatalogueId poem) { QVERIFY(CatalogueStore::deletePoem(poem)); }},
        {"delete an author", [](CatalogueId, CatalogueId author, CatalogueId) { CatalogueStore::deleteAuthor(author); }},
        {"add an author",
            [](CatalogueId era, CatalogueId, CatalogueId) {
                CatalogueStore::addAuthor(era, QStringLiteral("杜甫"), QStringLiteral("字子美"));
            }},
        {"add an era", [](CatalogueId, CatalogueId, CatalogueId) { CatalogueStore::addEra(QStringLiteral("宋")); }},
    };
    return all;
}

} // namespace

class TestTwoInstances : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lockWaitIsSetBeforeAnything();
    void openWaitsForALockHeldAtStartUp();
    void writeWaitsForTheOthersTransaction_data();
    void writeWaitsForTheOthersTransaction();
    void lockHeldPastTheWaitFailsWithItsNumber_data();
    void lockHeldPastTheWaitFailsWithItsNumber();
    void twoInstancesWriteTogether();
    void openCatalogueIsMarkedInUse();
    void addIfNewTestsAfterTheOthersWrite();
    void bothAddingOneNameAddItOnce_data();
    void bothAddingOneNameAddItOnce();

private:
    std::unique_ptr<TestCatalogue> m_cat;
    CatalogueId m_era = 0, m_author = 0, m_poem = 0;
};

void TestTwoInstances::init()
{
    m_cat = std::make_unique<TestCatalogue>();
    m_era = m_cat->addEra(QStringLiteral("唐")).toLongLong();
    m_author = m_cat->addAuthor(QStringLiteral("李白"), QString::number(m_era), QStringLiteral("字太白")).toLongLong();
    m_poem = m_cat->addPoem(QString::number(m_author), QStringLiteral("静夜思"), QStringLiteral("床前明月光")).toLongLong();
}

void TestTwoInstances::cleanup()
{
    m_cat.reset();
    Catalogue::setLockWait(Catalogue::kLockWait);
}

void TestTwoInstances::lockWaitIsSetBeforeAnything()
{
    QCOMPARE(qint64(Catalogue::lockWait().count()), qint64(30000));
    m_cat->install();
    // The connection's own wait (a handler that keeps the windows painted,
    // which PRAGMA busy_timeout does not report).
    QCOMPARE(CatalogueConnection->lockWaitMs(), 30000);
}

void TestTwoInstances::openWaitsForALockHeldAtStartUp()
{
    // The other copy commits as this one starts: the first thing the start
    // reads waits for it, rather than failing at once.
    OtherInstance other;
    QVERIFY2(other.hold(m_cat->path(), OtherInstance::Hold::Exclusive, 1000), qPrintable(other.output()));
    try {
        m_cat->install();
    } catch (const DatabaseError &error) {
        QFAIL(qPrintable(QStringLiteral("failed at once: %1 %2").arg(error.number()).arg(error.description())));
    }
    QCOMPARE(CatalogueStore::eras().size(), 1);
    QVERIFY2(other.finished(), qPrintable(other.output()));
}

void TestTwoInstances::writeWaitsForTheOthersTransaction_data()
{
    QTest::addColumn<int>("write");
    for (int i = 0; i < writes().size(); ++i)
        QTest::newRow(writes().at(i).name) << i;
}

void TestTwoInstances::writeWaitsForTheOthersTransaction()
{
    QFETCH(int, write);
    m_cat->install();
    // Read first, as the program has the catalogue on screen.
    QCOMPARE(CatalogueStore::authorPoems(m_author).size(), 1);

    OtherInstance other;
    QVERIFY2(other.hold(m_cat->path(), OtherInstance::Hold::Write, 1000), qPrintable(other.output()));
    try {
        writes().at(write).run(m_era, m_author, m_poem);
    } catch (const DatabaseError &error) {
        QFAIL(qPrintable(QStringLiteral("failed at once: %1 %2").arg(error.number()).arg(error.description())));
    }
    QVERIFY2(other.finished(), qPrintable(other.output()));
    // Both writes are there.
    QVERIFY(CatalogueStore::eraNameExists(OtherInstance::kEraName));
    m_cat->uninstall();
    QCOMPARE(integrity(m_cat->path()), QStringLiteral("ok"));
}

void TestTwoInstances::lockHeldPastTheWaitFailsWithItsNumber_data()
{
    QTest::addColumn<bool>("atStartUp");
    QTest::newRow("at start-up") << true;
    QTest::newRow("a write") << false;
}

void TestTwoInstances::lockHeldPastTheWaitFailsWithItsNumber()
{
    QFETCH(bool, atStartUp);
    Catalogue::setLockWait(300ms);
    if (!atStartUp)
        m_cat->install();
    const QByteArray before = fileContent(m_cat->path());

    OtherInstance other;
    QVERIFY2(other.hold(m_cat->path(), atStartUp ? OtherInstance::Hold::Exclusive : OtherInstance::Hold::Write, -1),
        qPrintable(other.output()));
    int number = 0;
    QString description;
    try {
        if (atStartUp)
            m_cat->install();
        else
            CatalogueStore::addEra(QStringLiteral("宋"));
    } catch (const DatabaseError &error) {
        number = error.number();
        description = error.description();
    }
    QCOMPARE(number, 5);
    QVERIFY2(description.contains(QStringLiteral("locked")), qPrintable(description));

    // The other copy ends without committing: its write is undone, and
    // nothing of this one's is there.
    other.kill();
    m_cat->uninstall();
    QCOMPARE(integrity(m_cat->path()), QStringLiteral("ok"));
    m_cat->install();
    QVERIFY(!CatalogueStore::eraNameExists(OtherInstance::kEraName));
    QVERIFY(!CatalogueStore::eraNameExists(QStringLiteral("宋")));
    m_cat->uninstall();
    QCOMPARE(fileContent(m_cat->path()), before);
}

void TestTwoInstances::twoInstancesWriteTogether()
{
    // Both copies make their users' writes at the same time, each action a
    // few writes: every one of them waits its turn and lands.
    constexpr int kActions = 25;
    m_cat->install();
    OtherInstance other;
    QVERIFY2(other.write(m_cat->path(), kActions), qPrintable(other.output()));
    try {
        QVERIFY(OtherInstance::userActions(QStringLiteral("甲"), kActions));
    } catch (const DatabaseError &error) {
        QFAIL(qPrintable(QStringLiteral("a write failed: %1 %2").arg(error.number()).arg(error.description())));
    }
    QVERIFY2(other.finished(), qPrintable(other.output()));

    // The search, index and all, still finds what LIKE finds.
    for (const QString &text : {QStringLiteral("甲"), OtherInstance::kWriterName, QStringLiteral("删")}) {
        QList<CatalogueId> indexed;
        QList<CatalogueId> scanned;
        CatalogueStore::searchPoems(SearchMode::Title, text, indexed);
        CatalogueStore::searchPoemsWithLike(SearchMode::Title, text, scanned);
        QCOMPARE(indexed, scanned);
    }
    QVERIFY(SearchIndex::isCurrent(*CatalogueConnection));
    m_cat->uninstall();

    const QString path = m_cat->path();
    QCOMPARE(integrity(path), QStringLiteral("ok"));
    QCOMPARE(scalar(path, QStringLiteral("SELECT count(*) FROM niandai")), qint64(1 + 2 * kActions));
    QCOMPARE(scalar(path, QStringLiteral("SELECT count(*) FROM zuozhe")), qint64(1 + 2 * kActions));
    QCOMPARE(scalar(path, QStringLiteral("SELECT count(*) FROM xiaozhuan")), qint64(1 + 2 * kActions));
    QCOMPARE(scalar(path, QStringLiteral("SELECT count(*) FROM shici")), qint64(1 + 2 * kActions));
    QCOMPARE(scalar(path, QStringLiteral("SELECT count(*) FROM shici WHERE fav = '1' AND Text = Title || Title")),
        qint64(2 * kActions));
    // The figure the reliability notes quote.
    qInfo("two instances: %d writes each, %d in all, none failed, integrity ok", kActions * OtherInstance::kWritesPerAction,
        2 * kActions * OtherInstance::kWritesPerAction);
}

void TestTwoInstances::openCatalogueIsMarkedInUse()
{
    const QString path = m_cat->path();
    QVERIFY(!CatalogueLock::isInUse(path));
    m_cat->install();
    QVERIFY(CatalogueLock::isInUse(path));
    QVERIFY(!CatalogueLock::exclusive(path));
    m_cat->uninstall();
    QVERIFY(!CatalogueLock::isInUse(path));

    // While the importer replaces the file, a start waits, then opens the
    // file that replaced it.
    const QString replacement = QDir(m_cat->folder()).filePath(QStringLiteral("new.DLL"));
    {
        TestCatalogue other;
        other.addEra(QStringLiteral("宋"));
        QVERIFY(QFile::copy(other.path(), replacement));
    }
    std::unique_ptr<CatalogueLock> held = CatalogueLock::exclusive(path);
    QVERIFY(held);
    // The importer lets go once the start has found the file locked: each
    // look at the lock opens the file for reading and closes it again.
    const int looks = ::inotify_init1(IN_CLOEXEC);
    QVERIFY(looks >= 0);
    QVERIFY(::inotify_add_watch(looks, QFile::encodeName(path).constData(), IN_CLOSE_NOWRITE) >= 0);
    std::thread importer([&] {
        pollfd looked {looks, POLLIN, 0};
        ::poll(&looked, 1, 60000); // bounds only a start that never looks
        QFile::remove(path);
        QFile::rename(replacement, path);
        held.reset();
    });
    m_cat->install();
    importer.join();
    ::close(looks);
    const QList<Era> eras = CatalogueStore::eras();
    QCOMPARE(eras.size(), 1);
    QCOMPARE(eras.constFirst().name, QStringLiteral("宋"));

    // Held past the wait, the start fails with the number of a locked file.
    m_cat->uninstall();
    Catalogue::setLockWait(200ms);
    held = CatalogueLock::exclusive(path);
    QVERIFY(held);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_cat->install());
}

void TestTwoInstances::addIfNewTestsAfterTheOthersWrite()
{
    // The other copy is adding the era and has not committed yet: the test
    // whether it is there waits with the write for the other's commit, and
    // then finds it.
    m_cat->install();
    OtherInstance other;
    QVERIFY2(other.hold(m_cat->path(), OtherInstance::Hold::Write, 1000), qPrintable(other.output()));
    QVERIFY(!CatalogueStore::addEraIfNew(OtherInstance::kEraName));
    QVERIFY2(other.finished(), qPrintable(other.output()));
    m_cat->uninstall();
    QCOMPARE(scalar(m_cat->path(), QStringLiteral("SELECT count(*) FROM niandai WHERE niandai = '另一个'")), qint64(1));
}

void TestTwoInstances::bothAddingOneNameAddItOnce_data()
{
    QTest::addColumn<int>("race");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("新增年代") << int(OtherInstance::Race::Era) << QStringLiteral("niandai") << QStringLiteral("niandai");
    QTest::newRow("新增作者") << int(OtherInstance::Race::Author) << QStringLiteral("zuozhe") << QStringLiteral("zz");
    QTest::newRow("新增诗词") << int(OtherInstance::Race::Poem) << QStringLiteral("shici") << QStringLiteral("Title");
}

void TestTwoInstances::bothAddingOneNameAddItOnce()
{
    QFETCH(int, race);
    const auto kind = OtherInstance::Race(race);
    QFETCH(QString, table);
    QFETCH(QString, column);
    // Both copies are told to add the same name at the same moment, round
    // after round: in each exactly one adds it, the other finds it there.
    constexpr int kRounds = 100;
    m_cat->install();
    OtherInstance other;
    QVERIFY2(other.race(m_cat->path(), kind, kRounds), qPrintable(other.output()));
    int bothAdded = 0;
    int neitherAdded = 0;
    for (int round = 0; round < kRounds; ++round) {
        QVERIFY(other.go());
        const bool here = OtherInstance::addIfNew(kind, round);
        const std::optional<bool> there = other.added();
        QVERIFY2(there, qPrintable(other.output()));
        bothAdded += here && *there ? 1 : 0;
        neitherAdded += !here && !*there ? 1 : 0;
    }
    QVERIFY2(other.finished(), qPrintable(other.output()));
    QCOMPARE(bothAdded, 0);
    QCOMPARE(neitherAdded, 0);
    m_cat->uninstall();
    QCOMPARE(scalar(m_cat->path(), QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" LIKE '争%'").arg(table, column)),
        qint64(kRounds));
    QCOMPARE(integrity(m_cat->path()), QStringLiteral("ok"));
}

int main(int argc, char **argv)
{
    if (const std::optional<int> status = OtherInstance::run(argc, argv))
        return *status;
    QCoreApplication app(argc, argv);
    TestTwoInstances test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twoinstances.moc"
