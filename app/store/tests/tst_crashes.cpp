#include "store/backups.h"
#include "store/catalogue.h"
#include "support/faultvfs.h"
#include "writepaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <thread>

// The program's writes run in a child process that is killed outright
// (SIGKILL) at random points; after each kill the catalogue must be whole,
// hold every write the child saw return, and nothing of a write half done.
//
// The child, crashchild, forks a worker for each kill point that runs steps
// of a random sequence of writes (WritePaths::runStep) from a given step on
// and prints the number of steps done before it starts and after each one,
// then waits to be killed. The
// same sequence run here, uninterrupted, gives the catalogue after each step
// to compare with.
//
// Both run on FaultVfs without faults, with syncs that do not wait for the
// disk (a killed process loses nothing the kernel already has) but take a
// fixed time, so that a kill at a random moment often falls inside a write.
//
// A third of the kills begin with no backup of the day, so that the first
// write makes one first, and may be killed inside it: any daily backup
// there afterwards must be whole and hold the catalogue as the worker found
// it. The sequence restores a copy of the starting catalogue now and then.
//
// YMX_CRASH_SEED and YMX_KILL_POINTS change the seed and the number of kills.

namespace {

constexpr int kSteps = 40;
// Kill points: fewer in a sanitizer build, where each costs several times
// as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKills = 200;
#else
constexpr int kKills = 500;
#endif

quint64 environmentNumber(const char *name, quint64 fallback)
{
    bool ok = false;
    const quint64 value = qEnvironmentVariable(name).toULongLong(&ok);
    return ok ? value : fallback;
}

} // namespace

class TestCrashes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedWritesLeaveAWholeCatalogue();

private:
    QString stateFile(int step) const { return m_dir.filePath(QStringLiteral("step%1.db").arg(step)); }

    QTemporaryDir m_dir;
    quint64 m_seed = 0;
    // The catalogue's rows after each step, and how long each step took.
    QList<QStringList> m_rows;
    QList<qint64> m_micros;
    QList<bool> m_undos; // by step: whether it undoes a delete
    QList<bool> m_restores; // by step: whether it restores a copy
    qint64 m_backupMicros = 0; // how long the day's backup took
};

void TestCrashes::initTestCase()
{
    m_seed = environmentNumber("YMX_CRASH_SEED", 20261215);
    qInfo("seed %llu (YMX_CRASH_SEED)", m_seed);
    QVERIFY(m_dir.isValid());
    FaultVfs vfs;
    vfs.setSyncTime(WritePaths::kCrashSyncMicroseconds);

    // The sequence uninterrupted; a copy of the file before each step is
    // where a child starts from.
    const QString reference = m_dir.filePath(QStringLiteral("reference.db"));
    WritePaths::build(reference, WritePaths::Log::Full);
    // What the sequence's restores restore, beside each file it runs on.
    for (const QString &name : {QStringLiteral("reference.db"), QStringLiteral("work.db")})
        QVERIFY(QFile::copy(reference, WritePaths::restoreSource(m_dir.filePath(name))));
    CatalogueConnection = Catalogue::open(reference);
    {
        QDir(Backups::folderOf(reference)).removeRecursively();
        QElapsedTimer timer;
        timer.start();
        Backups::beforeWrite(*CatalogueConnection);
        m_backupMicros = timer.nsecsElapsed() / 1000;
        QVERIFY(QFileInfo::exists(Backups::dailyPath(reference, QDate::currentDate())));
    }
    for (int step = 0; step < kSteps; ++step) {
        m_rows << WritePaths::rows(*CatalogueConnection);
        QVERIFY(QFile::copy(reference, stateFile(step)));
        QElapsedTimer timer;
        timer.start();
        const QString did = WritePaths::runStep(m_seed, step);
        m_undos << did.startsWith(QStringLiteral("undo delete"));
        m_restores << did.startsWith(QStringLiteral("restore"));
        m_micros << timer.nsecsElapsed() / 1000;
    }
    qInfo("%d writes in the sequence, %lld of them undoing the latest delete, %lld restoring a copy; the day's backup took"
          " %lld us",
        kSteps, qlonglong(m_undos.count(true)), qlonglong(m_restores.count(true)), m_backupMicros);
    QVERIFY(m_restores.contains(true));
    m_rows << WritePaths::rows(*CatalogueConnection);
    QVERIFY(WritePaths::loggedRows(*CatalogueConnection) < 500); // the index's log was folded in on the way
    WritePaths::closeCatalogue();
}

void TestCrashes::killedWritesLeaveAWholeCatalogue()
{
    const int kills = int(environmentNumber("YMX_KILL_POINTS", kKills));
    QRandomGenerator random {quint32(m_seed)};
    const QString work = m_dir.filePath(QStringLiteral("work.db"));
    // The checks' own rollbacks need not wait for the disk either.
    FaultVfs vfs;
    int landed = 0; // kills after which the write under way was there
    int journals = 0; // kills that left a journal to roll back
    int inUndo = 0; // kills while the write under way was an undo
    int inRestore = 0; // kills while the write under way was a restore
    int fresh = 0; // kills of a worker whose first write made the day's backup
    int backups = 0; // of these, kills after which the day's backup was there, whole
    QMap<int, int> byStepsDone; // kills by how many writes the child had reported

    // The child forks a worker for each kill, and ends with its input.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(YMX_CRASH_CHILD), {QString::number(m_seed), QString::number(kSteps)});
    QVERIFY(child.waitForStarted());

    for (int kill = 0; kill < kills; ++kill) {
        // A start, how many writes to let return, and a delay into the next.
        const int from = int(random.bounded(kSteps));
        // Without a backup of the day the kill lands in the first write,
        // which begins with the backup.
        const bool noBackup = random.bounded(3) == 0;
        const int wait = noBackup ? 0 : int(random.bounded(qMin(3, kSteps - from)));
        const qint64 delay = qint64(random.bounded(double(m_micros.at(from + wait) + (noBackup ? m_backupMicros : 0)) * 1.3));
        const QString context = QStringLiteral("seed %1, kill %2: from step %3, %4 writes, then %5 us%6")
                                    .arg(m_seed)
                                    .arg(kill)
                                    .arg(from)
                                    .arg(wait)
                                    .arg(delay)
                                    .arg(noBackup ? QStringLiteral(", no backup of the day") : QString());

        QFile::remove(work);
        QFile::remove(work + QStringLiteral("-journal"));
        QVERIFY(QFile::copy(stateFile(from), work));
        child.write(QFile::encodeName(work) + ' ' + QByteArray::number(from) + (noBackup ? " 1\n" : " 0\n"));
        qint64 worker = 0;
        int reported = -1;
        int ended = -1; // the worker's wait status
        // Reads the child's lines until done() holds.
        const auto readUntil = [&](auto done) {
            while (!done()) {
                if (!child.canReadLine() && !child.waitForReadyRead(30000))
                    return false;
                while (child.canReadLine()) {
                    const QByteArray line = child.readLine().trimmed();
                    if (line.startsWith("pid "))
                        worker = line.mid(4).toLongLong();
                    else if (line.startsWith("end "))
                        ended = line.mid(4).toInt();
                    else
                        reported = line.toInt();
                }
            }
            return true;
        };
        QVERIFY2(readUntil([&] { return reported >= from + wait || ended >= 0; }), qPrintable(context));
        QVERIFY2(ended < 0, qPrintable(context + QStringLiteral(": the worker ended by itself")));
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        QCOMPARE(::kill(pid_t(worker), SIGKILL), 0);
        QVERIFY2(readUntil([&] { return ended >= 0; }), qPrintable(context));
        QVERIFY2(WIFSIGNALED(ended) && WTERMSIG(ended) == SIGKILL,
            qPrintable(context + QStringLiteral(": the worker ended by itself, status %1").arg(ended)));
        ++byStepsDone[reported - from];
        if (reported < kSteps && m_undos.at(reported))
            ++inUndo;
        if (reported < kSteps && m_restores.at(reported))
            ++inRestore;
        if (QFile::exists(work + QStringLiteral("-journal")))
            ++journals;

        // Opening rolls back what a journal left behind says was unfinished.
        CatalogueConnection = Catalogue::open(work);
        const QString integrity = WritePaths::integrity(*CatalogueConnection);
        QVERIFY2(integrity == QStringLiteral("ok"), qPrintable(context + QStringLiteral(": ") + integrity));
        const QStringList rows = WritePaths::rows(*CatalogueConnection);
        const bool before = rows == m_rows.at(reported);
        const bool after = reported < kSteps && rows == m_rows.at(reported + 1);
        QVERIFY2(before || after,
            qPrintable(context + QStringLiteral(": the catalogue is neither as before nor as after step %1").arg(reported)));
        landed += after ? 1 : 0;
        const QStringList mismatches
            = WritePaths::searchMismatches(WritePaths::probes(m_rows.at(from), m_rows.at(qMin(reported + 1, kSteps))));
        QVERIFY2(mismatches.isEmpty(), qPrintable(context + QStringLiteral(": ") + mismatches.join(QStringLiteral("; "))));
        if (noBackup) {
            const QString wrong = WritePaths::checkBackups(m_rows.at(from));
            QVERIFY2(wrong.isEmpty(), qPrintable(context + QStringLiteral(": ") + wrong));
            ++fresh;
            backups += QFileInfo::exists(Backups::dailyPath(work, QDate::currentDate())) ? 1 : 0;
        }
        WritePaths::closeCatalogue();
    }

    child.closeWriteChannel();
    QVERIFY(child.waitForFinished());
    QCOMPARE(child.exitCode(), 0);

    qInfo("%d kill points (seed %llu): catalogue whole after every one; every write reported done was there;"
          " the write under way was there after %d kills and absent after %d, never half there;"
          " %d kills left a journal that opening rolled back",
        kills, m_seed, landed, kills - landed, journals);
    for (auto it = byStepsDone.cbegin(); it != byStepsDone.cend(); ++it)
        qInfo("  %d kills after %d writes had returned", it.value(), it.key());
    qInfo("  %d kills while an undo of a delete was under way, %d while a restore was", inUndo, inRestore);
    qInfo("  %d kills of a worker that began without the day's backup: the backup there, whole and as the worker"
          " found the catalogue, after %d, not there after %d, never half there",
        fresh, backups, fresh - backups);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestCrashes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashes.moc"
