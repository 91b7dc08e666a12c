#pragma once

#include "importer/corpusimporter.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Bench {

// The corpus folder: the first argument that is not an option, else the one
// scripts/setup.sh fetches.
QString corpusFolder(const QStringList &arguments);

// Imports the whole corpus into output, printing the figures; exits the
// program with a message if the import fails.
ImportSummary importWholeCorpus(const QString &corpus, const QString &output, bool keepScript = false);

void print(const QString &line);

// Runs action the given number of times and prints the minimum, median and
// maximum time with the count the last run returned ("rows", "items").
// settle runs inside the timing after each action (e.g. to let views paint).
void time(const QString &name, int runs, const std::function<int()> &action, const QString &unit,
    const std::function<void()> &settle = {});

// The value after the option name among the arguments, or the fallback.
QString option(const QStringList &arguments, const QString &name, const QString &fallback);
// Removes each named option with its value, leaving the plain arguments.
QStringList withoutOptions(QStringList arguments, const QStringList &names);

// What every benchmark on a whole-corpus catalogue is given: --catalogue
// FILE (worked on as a copy; without it the corpus is imported), --runs N
// (at least 1, 5 by default), and the corpus folder among the rest.
struct CatalogueRun
{
    QString catalogue;
    int runs = 5;
    QStringList arguments; // the arguments without those options and the benchmark's own
};
// Reads them; ownOptions names the benchmark's own options with a value,
// which it reads with option(), to leave them out of the rest.
CatalogueRun catalogueRun(const QStringList &arguments, const QStringList &ownOptions = {});

// Puts a whole-corpus catalogue at path: a copy of the given catalogue, or a
// fresh import of the corpus when none is given. False with a message printed
// when the copy fails.
bool prepareCatalogue(const QString &given, const QStringList &arguments, const QString &path);

} // namespace Bench
