#pragma once

#include "corpusimporter.h"

#include <QString>
#include <QStringList>

namespace Bench {

// The corpus folder: the first argument that is not an option, else the one
// scripts/setup.sh fetches.
QString corpusFolder(const QStringList &arguments);

// Imports the whole corpus into output, printing the figures; exits the
// program with a message if the import fails.
ImportSummary importWholeCorpus(const QString &corpus, const QString &output, bool keepScript = false);

void print(const QString &line);

} // namespace Bench
