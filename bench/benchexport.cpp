// bench-export [CORPUS] [--catalogue PATH] [--formats LIST] [--limit N] [--keep DIR]:
// times exporting the whole corpus to each format (LIST of txt, gbk, md,
// html, epub, pdf, comma-separated; all but pdf by default, as a PDF of
// every poem runs to some 345,000 pages), with the file's size and the
// process's peak memory after each; and reading every poem one query at a
// time against reading them in the export's batches. --limit exports only
// the first N poems; --keep leaves the files in DIR, for checking them
// (epubcheck on the whole book). Without --catalogue it imports the corpus first; a
// given catalogue is copied and left as it was. Run on the offscreen
// platform (QT_QPA_PLATFORM=offscreen).

#include "benchsupport.h"
#include "commands/poemexport.h"
#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/searchindex.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace {

struct Choice
{
    const char16_t *name;
    PoemExport::Format format;
};

constexpr Choice kChoices[] = {
    {u"txt", PoemExport::Format::TextUtf8},
    {u"gbk", PoemExport::Format::TextGbk},
    {u"md", PoemExport::Format::Markdown},
    {u"html", PoemExport::Format::Html},
    {u"epub", PoemExport::Format::Epub},
    {u"pdf", PoemExport::Format::Pdf},
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QStringList formats
        = Bench::option(arguments, QStringLiteral("--formats"), QStringLiteral("txt,gbk,md,html,epub")).split(QLatin1Char(','));
    const qsizetype limit = Bench::option(arguments, QStringLiteral("--limit"), QStringLiteral("0")).toLongLong();
    const QString keep = Bench::option(arguments, QStringLiteral("--keep"), QString());
    const std::unique_ptr<Bench::CatalogueRun> catalogue = Bench::prepareCatalogueRun(
        arguments, 1, {QStringLiteral("--formats"), QStringLiteral("--limit"), QStringLiteral("--keep")});
    if (!catalogue)
        return 1;
    const QString path = catalogue->path;
    CatalogueConnection = Catalogue::open(path);
    SearchIndex::prepare(*CatalogueConnection);

    QElapsedTimer timer;
    timer.start();
    QList<CatalogueId> poems = PoemExport::allPoems();
    Bench::print(
        QStringLiteral("listing every poem in the export's order: %1 poems in %2 ms").arg(poems.size()).arg(timer.elapsed()));
    if (limit > 0)
        poems = poems.first(std::min(limit, poems.size()));

    timer.restart();
    qsizetype read = 0;
    for (const CatalogueId id : std::as_const(poems))
        read += CatalogueStore::readPoem(id) ? 1 : 0;
    Bench::print(QStringLiteral("reading %1 poems one query each: %2 ms").arg(read).arg(timer.elapsed()));
    timer.restart();
    read = 0;
    for (qsizetype at = 0; at < poems.size(); at += 500)
        read += CatalogueStore::readPoems(poems.mid(at, 500)).size();
    Bench::print(QStringLiteral("reading %1 poems with their names, 500 at a time: %2 ms").arg(read).arg(timer.elapsed()));

    for (const Choice &choice : kChoices) {
        const QString name = QString::fromUtf16(choice.name);
        if (!formats.contains(name))
            continue;
        const QString out = keep.isEmpty() ? catalogue->folder.filePath(QStringLiteral("out.") + name)
                                           : QDir(keep).filePath(QStringLiteral("export.") + name);
        timer.restart();
        const PoemExport::Result result = PoemExport::write(poems, choice.format, out, QStringLiteral("吟墨轩 全部诗词"));
        const qint64 ms = timer.elapsed();
        if (result.outcome != PoemExport::Result::Written) {
            Bench::print(QStringLiteral("%1: not written: %2").arg(name, result.message));
            return 1;
        }
        Bench::print(QStringLiteral("%1: %2 poems in %3 ms, %4 MB, peak memory so far %5 MB")
                         .arg(name)
                         .arg(result.written)
                         .arg(ms)
                         .arg(double(QFileInfo(out).size()) / 1e6, 0, 'f', 1)
                         .arg(Bench::peakMegabytes(), 0, 'f', 0));
        if (keep.isEmpty())
            QFile::remove(out);
    }
    return 0;
}
