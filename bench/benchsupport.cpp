/*
 * Supplies benchmark programs with a catalogue to work on, timed runs and peak memory readings
 * from Linux's /proc. A catalogue run starts by choosing between copying a given catalogue and
 * importing a whole corpus into a temporary folder; the resulting path can then be opened as the
 * shared CatalogueConnection. Measurements go to standard output, while a failed import reports on
 * standard error and ends the process.
 */
#include "benchsupport.h"

#include "importer/importerror.h"
#include "store/catalogue.h"
#include "store/deletehistory.h"
#include "store/searchindex.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Bench {

QString corpusFolder(const QStringList &arguments)
{
    // The first entry is the program name, so the list must not be empty. An option's value has no
    // dash and would be taken for the folder: strip such pairs with withoutOptions first, or
    // "--runs 5 poems" yields "5".
    for (const QString &argument : arguments.sliced(1)) {
        if (!argument.startsWith(QLatin1Char('-')))
            return argument;
    }
    return QStringLiteral(YMX_DEFAULT_CORPUS);
}

double peakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel gives this figure in kB, so "VmHWM: 204800 kB" becomes 200. A result of 0
        // means that no reading was available.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

ImportSummary importWholeCorpus(const QString &corpus, const QString &output, bool keepScript, bool stages, int threads)
{
    ImportOptions options;
    options.corpus = corpus;
    options.output = output;
    options.selection = ImportOptions::Selection::WholeCorpus;
    options.keepScript = keepScript;
    options.force = true;
    options.threads = threads;

    QElapsedTimer timer;
    timer.start();
    try {
        CorpusImporter importer(options);
        // Starting at zero makes the first stage's time include constructing the importer, since
        // the timer is already running.
        qint64 stageStart = 0;
        if (stages) {
            importer.setStageHandler([&](const QString &stage) {
                const qint64 now = timer.nsecsElapsed();
                print(QStringLiteral("  %1 %2 s, peak memory so far %3 MiB")
                          .arg(stage, -8)
                          .arg(double(now - stageStart) / 1e9, 6, 'f', 2)
                          .arg(peakMemoryMB(), 0, 'f', 1));
                stageStart = now;
            });
        }
        const ImportSummary summary = importer.run();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        print(QStringLiteral("import (%1): %2 poems, %3 authors, %4 biographies, %5 eras in %6 s, %7 poems/s")
                  .arg(keepScript ? QStringLiteral("original script") : QStringLiteral("simplified"))
                  .arg(summary.poems)
                  .arg(summary.authors)
                  .arg(summary.biographies)
                  .arg(summary.eras)
                  .arg(seconds, 0, 'f', 2)
                  .arg(double(summary.poems) / seconds, 0, 'f', 0));
        return summary;
    } catch (const ImportError &error) {
        // Exiting here means callers only ever receive the summary of a completed import.
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        std::exit(1);
    }
}

void print(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

void time(
    const QString &name, int runs, const std::function<int()> &action, const QString &unit, const std::function<void()> &settle)
{
    QList<double> ms;
    int count = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        count = action();
        // Settling happens before the clock is read, so its cost counts towards the run.
        if (settle)
            settle();
        ms << double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    print(QStringLiteral("%1 %2 %3  min %4 ms  median %5 ms  max %6 ms")
              .arg(name, -34)
              .arg(count, 7)
              .arg(unit)
              .arg(ms.constFirst(), 9, 'f', 2)
              .arg(ms.at(ms.size() / 2), 9, 'f', 2)
              .arg(ms.constLast(), 9, 'f', 2));
}

// Takes its own copy, so sorting leaves the caller's order intact; the list must not be empty.
QString figures(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return QStringLiteral("min %1 ms, median %2 ms, max %3 ms")
        .arg(ms.first(), 0, 'f', 1)
        .arg(ms.at(ms.size() / 2), 0, 'f', 1)
        .arg(ms.last(), 0, 'f', 1);
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

void resetPeakMemory()
{
    // Linux resets VmHWM to the resident size when "5" is written here.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If the file can't be opened, the old peak stays and later readings still include earlier
    // work.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString option(const QStringList &arguments, const QString &name, const QString &fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : fallback;
}

QStringList withoutOptions(QStringList arguments, const QStringList &names)
{
    for (const QString &name : names) {
        const qsizetype at = arguments.indexOf(name);
        // Removes the name and its value, or just the name when it comes last. Only the first
        // occurrence goes, the same one that option reads.
        if (at >= 0)
            arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
    }
    return arguments;
}

std::unique_ptr<CatalogueRun> prepareCatalogueRun(const QStringList &arguments, int defaultRuns, const QStringList &ownOptions)
{
    const QString catalogueOption = QStringLiteral("--catalogue");
    const QString runsOption = QStringLiteral("--runs");
    auto run = std::make_unique<CatalogueRun>();
    // Text that isn't a number converts to 0, which is raised to 1 so that there is always a run
    // to time.
    run->runs = std::max(1, option(arguments, runsOption, QString::number(defaultRuns)).toInt());
    if (!run->folder.isValid()) {
        print(QStringLiteral("cannot make a temporary folder"));
        return nullptr;
    }
    run->path = run->folder.filePath(QStringLiteral("Update.DLL"));

    const QString given = option(arguments, catalogueOption, QString());
    if (given.isEmpty()) {
        // Callers must list their own value-taking options in ownOptions, or one of those values
        // could be mistaken for the corpus folder.
        importWholeCorpus(
            corpusFolder(withoutOptions(arguments, QStringList {catalogueOption, runsOption} + ownOptions)), run->path);
    } else if (!QFile::copy(given, run->path)) {
        print(QStringLiteral("cannot copy %1").arg(given));
        return nullptr;
    }
    return run;
}

void openCatalogue(const QString &path)
{
    // The connection must be set first, because both prepare steps dereference it.
    CatalogueConnection = Catalogue::open(path);
    DeleteHistory::prepare(*CatalogueConnection);
    SearchIndex::prepare(*CatalogueConnection);
}

} // namespace Bench
