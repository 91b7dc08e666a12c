/*
 * Builds a catalogue of 3000 poems, times one undisturbed export of it, then repeats that export
 * in child processes and compares what each leaves on disk with the undisturbed bytes. main()
 * picks the role, parent or child, from the arguments. initTestCase() has to succeed first: it
 * fills m_whole, the bytes to compare with, and m_micros, which sets the span the kills are spread
 * over. Both roles read the same catalogue file, so a child that finishes can match m_whole byte
 * for byte.
 */
#include "commands/poemexport.h"
#include "store/catalogue.h"
#include "support/testcatalogue.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The export killed outright (SIGKILL) at random points while it writes a
// file of a few megabytes: the target must then be absent, or as it was
// before, or the whole export; and nothing else may be left beside it.
//
// The test runs itself as the child that exports ("--export CATALOGUE
// TARGET"): it says "start" as it begins to write, and waits to be killed
// once done. YMX_EXPORT_KILLS changes the number of kills.

namespace {

constexpr int kKills = 60;
// Shared by the reference export and the children, so a difference in the bytes cannot come from
// the title.
const QString kTitle = u"吟墨轩 全部诗词"_s;
const QByteArray kOldContent = "an earlier export, to be kept until the new one is whole\n";

int runChild(const QString &catalogue, const QString &target)
{
    CatalogueConnection = Catalogue::open(catalogue);
    const QList<CatalogueId> poems = PoemExport::allPoems();
    std::printf("start\n");
    // The child's stdout is a pipe and so fully buffered; without the flush the parent would wait
    // for "start" in vain.
    std::fflush(stdout);
    const PoemExport::Result result = PoemExport::write(poems, PoemExport::Format::Html, target, kTitle);
    std::printf("done %d\n", int(result.outcome));
    std::fflush(stdout);
    // The child must not exit by itself, or a late kill would find no process. pause() returns
    // after a handled signal, hence the loop.
    for (;;)
        pause();
}

} // namespace

class TestExportKills : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedExportLeavesTheTargetAsItWasOrWhole();

private:
    TestCatalogue m_cat;
    QTemporaryDir m_out;
    QByteArray m_whole;
    qint64 m_micros = 0;
};

void TestExportKills::initTestCase()
{
    QVERIFY(m_out.isValid());
    QRandomGenerator random(17);
    const QString pool = u"床前明月光疑是地上霜举头望低思故乡国破山河在城春草木深"_s;
    // One transaction for all the poems, as otherwise each insert would be committed on its own.
    m_cat.db().execute(u"BEGIN"_s);
    const QString era = m_cat.addEra(u"唐"_s);
    for (int author = 0; author < 20; ++author) {
        const QString id = m_cat.addAuthor(u"作者%1"_s.arg(author), era);
        for (int poem = 0; poem < 150; ++poem) {
            QString text;
            for (int i = 0; i < 400; ++i)
                text += pool.at(int(random.bounded(quint32(pool.size()))));
            m_cat.addPoem(id, u"诗%1之%2"_s.arg(author).arg(poem), text, u"注"_s);
        }
    }
    // Committed before any export: the children open the file by its path and would not see rows
    // of an open transaction.
    m_cat.db().execute(u"COMMIT"_s);
    m_cat.install();
    const QString reference = m_out.filePath(u"reference.html"_s);
    QElapsedTimer timer;
    timer.start();
    const PoemExport::Result result = PoemExport::write(PoemExport::allPoems(), PoemExport::Format::Html, reference, kTitle);
    m_micros = timer.nsecsElapsed() / 1000;
    QCOMPARE(result.outcome, PoemExport::Result::Written);
    // 20 authors with 150 poems each.
    QCOMPARE(result.written, 3000);
    m_whole = fileContent(reference);
    QVERIFY(QFile::remove(reference));
    m_cat.uninstall();
    qInfo("the export writes %lld bytes in %lld us", qlonglong(m_whole.size()), m_micros);
}

void TestExportKills::killedExportLeavesTheTargetAsItWasOrWhole()
{
    const int kills = qEnvironmentVariableIsSet("YMX_EXPORT_KILLS") ? qEnvironmentVariableIntValue("YMX_EXPORT_KILLS") : kKills;
    QRandomGenerator random(20261217);
    const QString target = m_out.filePath(u"poems.html"_s);
    int absent = 0, old = 0, whole = 0;
    for (int kill = 0; kill < kills; ++kill) {
        // Hidden files are cleared too, so whatever is found after the kill was left by this
        // round's child.
        for (const QString &name : QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY(QFile::remove(m_out.filePath(name)));
        const bool existing = random.bounded(2) == 0;
        if (existing) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kOldContent);
        }
        // If the reference took 100000 us, the delay lies between 0 and 130000 us, so a kill can
        // also fall after the export is done.
        const qint64 delay = qint64(random.bounded(double(m_micros) * 1.3));
        const QString context
            = u"kill %1 after %2 us, %3"_s.arg(kill).arg(delay).arg(existing ? u"over an earlier file"_s : u"no earlier file"_s);

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {u"--export"_s, m_cat.path(), target});
        QVERIFY2(child.waitForStarted(), qPrintable(context));
        // waitForReadyRead() returns on any bytes, so it is repeated until a whole line is there.
        // The delay starts only after that line, which keeps the child's start-up out of it.
        while (!child.canReadLine())
            QVERIFY2(child.waitForReadyRead(30000), qPrintable(context));
        QCOMPARE(child.readLine().trimmed(), QByteArray("start"));
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished());
        // Shows that the signal ended the child and that it had not exited before.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QStringList left = QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden);
        const QByteArray now = fileContent(target);
        if (!QFile::exists(target)) {
            QVERIFY2(!existing, qPrintable(context + u": the earlier file is gone"_s));
            ++absent;
        } else if (now == m_whole) {
            ++whole;
        } else {
            // The old content counts only where this round had put an earlier file there; a
            // partial file fails in either case.
            QVERIFY2(existing && now == kOldContent, qPrintable(context + u": the file is neither as it was nor whole"_s));
            ++old;
        }
        QVERIFY2(left.isEmpty() || left == QStringList {u"poems.html"_s},
            qPrintable(context + u": left beside the target: "_s + left.join(u", "_s)));
    }
    qInfo("%d kills of the export: the target absent as before after %d, as it was after %d, whole after %d; never"
          " half written, nothing left beside it",
        kills, absent, old, whole);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before QTest sees the arguments, since it would refuse an option it does not know.
    // Four arguments are the program, the option and the two paths.
    if (argc == 4 && QByteArray(argv[1]) == "--export")
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestExportKills test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exportkills.moc"
