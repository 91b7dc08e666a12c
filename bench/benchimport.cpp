// bench-import [CORPUS] [--keep-script] [--threads N]: imports the whole
// corpus into a temporary catalogue and prints each stage's time with the
// peak memory as it ends, then poems, authors, seconds, poems per second and
// the process's peak memory (VmHWM).

#include "benchsupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString threadsOption = QStringLiteral("--threads");
    const int threads = Bench::option(arguments, threadsOption, QStringLiteral("0")).toInt();
    const QString corpus = Bench::corpusFolder(Bench::withoutOptions(arguments, {threadsOption}));
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString output = folder.filePath(QStringLiteral("Update.DLL"));

    Bench::print(QStringLiteral("corpus: %1").arg(corpus));
    Bench::importWholeCorpus(corpus, output, arguments.contains(QStringLiteral("--keep-script")), true, threads);
    Bench::print(QStringLiteral("peak memory: %1 MiB").arg(Bench::peakMemoryMB(), 0, 'f', 1));
    Bench::print(QStringLiteral("catalogue: %1 MB").arg(double(QFileInfo(output).size()) / 1e6, 0, 'f', 1));
    return 0;
}
