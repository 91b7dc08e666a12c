// bench-undo [CORPUS] [--catalogue PATH] [--runs N]: times deleting the author
// with the most poems, as the delete command does it (the rows kept to undo
// it included), and undoing that delete, on a whole-corpus catalogue opened
// as the program opens it. Without --catalogue it imports the corpus first;
// a given catalogue is copied and left as it was.

#include "benchsupport.h"
#include "store/backups.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const std::unique_ptr<Bench::CatalogueRun> catalogue = Bench::prepareCatalogueRun(arguments, 5);
    if (!catalogue)
        return 1;
    const int runs = catalogue->runs;
    const QString path = catalogue->path;

    Bench::openCatalogue(path);
    // The day's backup now, so that the first delete timed does not make it.
    Backups::beforeWrite(*CatalogueConnection);

    // The author with the most poems.
    Author most;
    qsizetype mostPoems = -1;
    for (const Author &author : CatalogueStore::authors()) {
        const qsizetype poems = CatalogueStore::authorPoemIds(author.id).size();
        if (poems > mostPoems) {
            most = author;
            mostPoems = poems;
        }
    }
    Bench::print(QStringLiteral("deleting and undoing the delete of %1 (id %2, %3 poems), %4 runs")
                     .arg(most.name)
                     .arg(most.id)
                     .arg(mostPoems)
                     .arg(runs));

    QList<double> deletes;
    QList<double> undos;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        CatalogueStore::deleteAuthor(most.id);
        deletes << double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        const CatalogueStore::UndoneDelete undone = CatalogueStore::undoLastDelete();
        undos << double(timer.nsecsElapsed()) / 1e6;
        if (undone.outcome != CatalogueStore::UndoneDelete::Done || undone.poems.size() != mostPoems) {
            Bench::print(QStringLiteral("the undo did not bring the poems back"));
            return 1;
        }
    }
    Bench::print(QStringLiteral("delete author, keeping the rows: ") + Bench::figures(deletes));
    Bench::print(QStringLiteral("undo that delete: ") + Bench::figures(undos));

    SharedRecordset.reset();
    PoemRecordset.reset();
    BiographyRecordset.reset();
    CatalogueConnection.reset();
    return 0;
}
