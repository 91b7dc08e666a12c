// bench-index [CORPUS] [--catalogue PATH] [--runs N]: times building the
// search index of a whole-corpus catalogue anew, as the importer and the
// program do, and prints the build's peak resident memory. Each run drops
// the index first, outside the timing. Without --catalogue it imports the
// corpus first; a given catalogue is copied and left as it was.

#include "benchsupport.h"
#include "store/searchindex.h"
#include "store/sqlite.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Bench::CatalogueRun> catalogue = Bench::prepareCatalogueRun(QCoreApplication::arguments(), 3);
    if (!catalogue)
        return 1;
    sqlite::Database db(catalogue->path, sqlite::Database::Mode::ReadWrite);

    QList<double> ms;
    double peak = 0;
    double before = 0;
    for (int run = 0; run < catalogue->runs; ++run) {
        SearchIndex::drop(db);
        Bench::resetPeakMemory();
        before = Bench::peakMegabytes();
        QElapsedTimer timer;
        timer.start();
        SearchIndex::build(db);
        ms << double(timer.nsecsElapsed()) / 1e6;
        peak = std::max(peak, Bench::peakMegabytes());
    }
    Bench::print(QStringLiteral("index build, %1 runs: %2").arg(catalogue->runs).arg(Bench::figures(ms)));
    Bench::print(QStringLiteral("peak memory: %1 MB (%2 MB before the build)").arg(peak, 0, 'f', 0).arg(before, 0, 'f', 0));
    return SearchIndex::isCurrent(db) ? 0 : 1;
}
