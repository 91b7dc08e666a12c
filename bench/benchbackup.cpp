// bench-backup [CORPUS] [--catalogue PATH] [--runs N]: times the day's
// backup the first write of a day makes, and restoring it, on a
// whole-corpus catalogue opened as the program opens it. Without
// --catalogue it imports the corpus first; a given catalogue is copied and
// left as it was.

#include "benchsupport.h"
#include "store/backups.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const std::unique_ptr<Bench::CatalogueRun> catalogue = Bench::prepareCatalogueRun(QCoreApplication::arguments(), 5);
    if (!catalogue)
        return 1;
    const int runs = catalogue->runs;
    const QString path = catalogue->path;

    Bench::openCatalogue(path);
    Bench::print(QStringLiteral("catalogue of %1 MB").arg(QFileInfo(path).size() / 1e6, 0, 'f', 1));

    // Each run on a day of its own, so that each makes its copy.
    QDate day(2026, 1, 1);
    Backups::setToday([&day] { return day; });
    Bench::time(
        QStringLiteral("the day's backup"), runs,
        [&] {
            day = day.addDays(1);
            Backups::beforeWrite(*CatalogueConnection);
            return int(QFileInfo(Backups::dailyPath(path, day)).size() / 1000000);
        },
        QStringLiteral("MB"));
    Bench::time(
        QStringLiteral("restoring it"), runs,
        [&] {
            const CatalogueStore::RestoredBackup restored = CatalogueStore::restoreBackup(Backups::dailyPath(path, day));
            return restored.outcome == CatalogueStore::RestoredBackup::Done ? 1 : 0;
        },
        QStringLiteral("restored"));
    return 0;
}
