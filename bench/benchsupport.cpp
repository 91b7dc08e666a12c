#include "benchsupport.h"

#include "importerror.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace Bench {

QString corpusFolder(const QStringList &arguments)
{
    for (const QString &argument : arguments.sliced(1)) {
        if (!argument.startsWith(QLatin1Char('-')))
            return argument;
    }
    return QStringLiteral(YMX_DEFAULT_CORPUS);
}

ImportSummary importWholeCorpus(const QString &corpus, const QString &output, bool keepScript)
{
    ImportOptions options;
    options.corpus = corpus;
    options.output = output;
    options.selection = ImportOptions::Selection::WholeCorpus;
    options.keepScript = keepScript;
    options.force = true;

    QElapsedTimer timer;
    timer.start();
    try {
        const ImportSummary summary = CorpusImporter(options).run();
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
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        std::exit(1);
    }
}

void print(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace Bench
