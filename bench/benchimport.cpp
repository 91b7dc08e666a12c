// bench-import [CORPUS] [--keep-script]: imports the whole corpus into a
// temporary catalogue and prints poems, authors, seconds and poems per second.

#include "benchsupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString corpus = Bench::corpusFolder(arguments);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString output = folder.filePath(QStringLiteral("Update.DLL"));

    Bench::print(QStringLiteral("corpus: %1").arg(corpus));
    Bench::importWholeCorpus(corpus, output, arguments.contains(QStringLiteral("--keep-script")));
    Bench::print(QStringLiteral("catalogue: %1 MB").arg(double(QFileInfo(output).size()) / 1e6, 0, 'f', 1));
    return 0;
}
