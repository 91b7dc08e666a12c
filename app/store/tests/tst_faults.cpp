#include "store/catalogue.h"
#include "store/databaseerror.h"
#include "support/faultvfs.h"
#include "support/testfiles.h"
#include "writepaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

// Each of the program's writes with a failing disk: an I/O error, or a full
// disk, at the first write the database makes, then the second, and so on
// until the write goes through without meeting the fault. Each time the
// write must raise a DatabaseError with the failure's number and
// description (the guard shows it and ends the program), and the catalogue,
// opened again as the program would next time, must be whole and hold
// nothing of the write; a write that went through must be all there.
//
// Where one failing write is followed by working ones, the catalogue starts
// with the search index's log full, so that each write of a poem or an
// author also folds the log into the index: most of the writes to fail are
// then the index's. Where every write fails from the nth on, and so undoing
// the write fails as well, it starts with a short log.

namespace {

// A write that meets no fault in this many calls never will.
constexpr int kMostCalls = 2000;

// A starting catalogue and what the tests compare with.
struct Start
{
    QString file;
    QList<WritePaths::Path> paths;
    QStringList rows;
    QByteArray bytes;
    QStringList everything; // every table's rows, the index's included
    QList<QStringList> after; // the rows each write without a fault leaves
};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyFailingWriteIsReportedAndLeavesAllOrNothing_data();
    void everyFailingWriteIsReportedAndLeavesAllOrNothing();
    void cleanupTestCase();

private:
    QString copyOf(const Start &start, const QString &name);

    QTemporaryDir m_dir;
    Start m_starts[2]; // by WritePaths::Log
    int m_faults = 0;
    int m_gotPast = 0; // faults SQLite got past, the write done all the same
    int m_nothing = 0;
    QMap<int, int> m_numbers; // errors reported, by number
};

QString TestFaults::copyOf(const Start &start, const QString &name)
{
    QString path = m_dir.filePath(name);
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    if (!QFile::copy(start.file, path))
        qFatal("cannot copy the catalogue");
    return path;
}

void TestFaults::initTestCase()
{
    QVERIFY(m_dir.isValid());
    for (const WritePaths::Log log : {WritePaths::Log::Short, WritePaths::Log::Full}) {
        Start &start = m_starts[int(log)];
        start.file = m_dir.filePath(QStringLiteral("start%1.db").arg(int(log)));
        start.paths = WritePaths::all(WritePaths::build(start.file, log));
        CatalogueConnection = Catalogue::open(start.file);
        start.rows = WritePaths::rows(*CatalogueConnection);
        start.everything = WritePaths::everything(*CatalogueConnection);
        WritePaths::closeCatalogue();
        start.bytes = fileContent(start.file);
        // Each write without a fault, for the catalogue it leaves.
        for (const WritePaths::Path &path : std::as_const(start.paths)) {
            CatalogueConnection = Catalogue::open(copyOf(start, QStringLiteral("clean.db")));
            const bool folds = path.searched && WritePaths::loggedRows(*CatalogueConnection) == 500;
            if (path.setUp)
                path.setUp();
            path.run();
            start.after << WritePaths::rows(*CatalogueConnection);
            QVERIFY2(start.after.last() != start.rows, qPrintable(path.name));
            if (path.check)
                QCOMPARE(path.check(start.rows), QString());
            QCOMPARE(WritePaths::searchMismatches(WritePaths::probes(start.rows, start.after.last())), QStringList());
            if (folds)
                QVERIFY2(WritePaths::loggedRows(*CatalogueConnection) < 500, qPrintable(path.name + QStringLiteral(" folds")));
            WritePaths::closeCatalogue();
        }
        // The starting index answers the same searches rightly, so a file
        // found holding exactly the start holds a sound index too.
        CatalogueConnection = Catalogue::open(start.file);
        for (const QStringList &after : std::as_const(start.after))
            QCOMPARE(WritePaths::searchMismatches(WritePaths::probes(after, start.rows)), QStringList());
        WritePaths::closeCatalogue();
    }
}

void TestFaults::everyFailingWriteIsReportedAndLeavesAllOrNothing_data()
{
    QTest::addColumn<int>("path");
    QTest::addColumn<FaultVfs::Fault>("fault");
    QTest::addColumn<FaultVfs::Span>("span");
    for (int path = 0; path < m_starts[0].paths.size(); ++path) {
        const QByteArray name = m_starts[0].paths.at(path).name.toUtf8();
        QTest::addRow("%s, I/O error", name.constData()) << path << FaultVfs::Fault::IoError << FaultVfs::Span::Once;
        QTest::addRow("%s, I/O errors from then on", name.constData())
            << path << FaultVfs::Fault::IoError << FaultVfs::Span::FromThenOn;
        QTest::addRow("%s, disk full", name.constData()) << path << FaultVfs::Fault::DiskFull << FaultVfs::Span::Once;
        QTest::addRow("%s, disk full from then on", name.constData())
            << path << FaultVfs::Fault::DiskFull << FaultVfs::Span::FromThenOn;
    }
}

void TestFaults::everyFailingWriteIsReportedAndLeavesAllOrNothing()
{
    QFETCH(int, path);
    QFETCH(FaultVfs::Fault, fault);
    QFETCH(FaultVfs::Span, span);
    const Start &start = m_starts[int(span == FaultVfs::Span::Once ? WritePaths::Log::Full : WritePaths::Log::Short)];
    const WritePaths::Path &write = start.paths.at(path);
    const QStringList &after = start.after.at(path);
    const QList<WritePaths::Probe> probes = WritePaths::probes(start.rows, after);
    // Everything below opens its files through the shim, armed only for the
    // write; disarmed it passes every call on, and skips the waits for the
    // disk that would otherwise make up most of the test's time.
    FaultVfs vfs;

    for (int n = 1;; ++n) {
        QVERIFY2(n < kMostCalls, "the write never got through");
        const QString context = QStringLiteral("%1, fault at write %2").arg(write.name).arg(n);
        const QString file = copyOf(start, QStringLiteral("work.db"));
        CatalogueConnection = Catalogue::open(file);
        if (write.setUp)
            write.setUp();
        vfs.failAt(n, fault, span);
        std::optional<DatabaseError> raised;
        try {
            write.run();
        } catch (const DatabaseError &error) {
            raised = error;
        }
        const int injected = vfs.injected();
        // The program ends after the error box: its connection goes, on the
        // same failing disk.
        WritePaths::closeCatalogue();
        vfs.countOnly();

        if (raised) {
            QVERIFY2(injected != 0, qPrintable(context + QStringLiteral(": raised without a fault: ") + raised->description()));
            // The failure as SQLite reports it: the call's own code, or the
            // code of the write it could not undo afterwards.
            const int primary = raised->number() & 0xff;
            QVERIFY2(raised->number() == injected || primary == SQLITE_IOERR || primary == SQLITE_FULL,
                qPrintable(context + QStringLiteral(": number %1, injected %2").arg(raised->number()).arg(injected)));
            QCOMPARE(raised->description(), QString::fromUtf8(sqlite3_errstr(raised->number())));
            ++m_faults;
            ++m_numbers[raised->number()];
        } else if (injected != 0) {
            ++m_gotPast;
        }

        // The next start, on a sound disk: what a killed write left behind
        // is rolled back.
        CatalogueConnection = Catalogue::open(file);
        const QString integrity = WritePaths::integrity(*CatalogueConnection);
        QVERIFY2(integrity == QStringLiteral("ok"), qPrintable(context + QStringLiteral(": ") + integrity));
        const QStringList rows = WritePaths::rows(*CatalogueConnection);
        const bool nothing = rows == start.rows;
        if (raised) {
            // A write reported as failed is not there at all: the program
            // ends on the error, and the user takes it as not made.
            QVERIFY2(nothing,
                qPrintable(
                    context + (rows == after ? QStringLiteral(": reported failed, yet there") : QStringLiteral(": half there"))));
            ++m_nothing;
        } else {
            // Done without a failure, even if one was injected and SQLite
            // got past it: then the write must be all there.
            QVERIFY2(rows == after, qPrintable(context + QStringLiteral(": reported done, but not there")));
        }
        if (write.check) {
            const QString wrong = write.check(start.rows);
            QVERIFY2(wrong.isEmpty(), qPrintable(context + QStringLiteral(": ") + wrong));
        }
        // The search in step with the tables. A file that holds the start
        // byte for byte, or row for row in every table, holds its sound
        // index. (Undoing a write puts back the pages it changed, so the
        // file is mostly the start byte for byte.)
        const bool asStart
            = nothing && (fileContent(file) == start.bytes || WritePaths::everything(*CatalogueConnection) == start.everything);
        if (!asStart) {
            const QStringList mismatches = WritePaths::searchMismatches(probes);
            QVERIFY2(mismatches.isEmpty(), qPrintable(context + QStringLiteral(": ") + mismatches.join(QStringLiteral("; "))));
        }
        WritePaths::closeCatalogue();
        if (!raised && injected == 0) {
            qInfo("%s: %d faults", qPrintable(write.name), n - 1);
            break;
        }
    }
}

void TestFaults::cleanupTestCase()
{
    qInfo("%d faults injected into %d writes of the program, each at every point: %d reported with their number and"
          " description, %d got past by SQLite with the write done; the catalogue whole after each, holding nothing of"
          " the failed write after all %d",
        m_faults + m_gotPast, int(m_starts[0].paths.size()), m_faults, m_gotPast, m_nothing);
    for (auto it = m_numbers.cbegin(); it != m_numbers.cend(); ++it)
        qInfo("  %d reported as %d, %s", it.value(), it.key(), sqlite3_errstr(it.key()));
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
