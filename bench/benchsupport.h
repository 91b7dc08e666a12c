#pragma once

#include "importer/corpusimporter.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace Bench {

// The corpus folder: the first argument that is not an option, else the one
// scripts/setup.sh fetches.
QString corpusFolder(const QStringList &arguments);

// Imports the whole corpus into output, printing the figures; exits the
// program with a message if the import fails. With stages, prints each
// stage's time and the process's peak memory as the stage ends; threads
// (0: one a processor) are the importer's workers.
ImportSummary importWholeCorpus(
    const QString &corpus, const QString &output, bool keepScript = false, bool stages = false, int threads = 0);

// The process's peak resident memory so far (VmHWM), in MiB; 0 when unknown.
double peakMemoryMB();

void print(const QString &line);

// Runs action the given number of times and prints the minimum, median and
// maximum time with the count the last run returned ("rows", "items").
// settle runs inside the timing after each action (e.g. to let views paint).
void time(const QString &name, int runs, const std::function<int()> &action, const QString &unit,
    const std::function<void()> &settle = {});

// The minimum, median and maximum of timings in milliseconds, as one line.
QString figures(QList<double> ms);

// The process's peak resident memory (VmHWM), in MB.
double peakMegabytes();
// Starts the peak resident memory over from what is resident now, so that
// the next peakMegabytes() tells the peak of what runs in between.
void resetPeakMemory();

// The value after the option name among the arguments, or the fallback.
QString option(const QStringList &arguments, const QString &name, const QString &fallback);
// Removes each named option with its value, leaving the plain arguments.
QStringList withoutOptions(QStringList arguments, const QStringList &names);

// A whole-corpus catalogue for a bench, from its arguments: "--catalogue
// PATH" copies that catalogue, which stays as it was; without it the corpus
// (the first plain argument, or the fetched one) is imported. "--runs N", at
// least 1, says how often each figure is taken. ownOptions are the bench's
// further options that take a value, so that their values are not taken for
// the corpus folder.
struct CatalogueRun
{
    QTemporaryDir folder;
    QString path; // the catalogue in folder, under the name the program gives it
    int runs = 0;
};
// Null, with a message printed, when the catalogue cannot be put in place.
std::unique_ptr<CatalogueRun> prepareCatalogueRun(
    const QStringList &arguments, int defaultRuns, const QStringList &ownOptions = {});

// Opens the catalogue as the program's connection and prepares what the
// program prepares on opening it: the delete history and the search index.
void openCatalogue(const QString &path);

} // namespace Bench
