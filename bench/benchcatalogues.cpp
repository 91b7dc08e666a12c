/*
 * Makes and reuses catalogues of different sizes, and measures one stripped of its search index. A
 * request first makes sure of the whole catalogue, since the smaller and the larger one are copied
 * out of it row by row, with new ids for eras and authors. The finished file's presence under its
 * name is the only sign that it was made, so a changed corpus has no effect until the old file is
 * deleted. Before a path is handed back, its index is brought up to date.
 */
#include "benchcatalogues.h"

#include "benchsupport.h"
#include "store/catalogue.h"
#include "store/cataloguewriter.h"
#include "store/databaseerror.h"
#include "store/searchindex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>
#include <cstdlib>

namespace Bench {

namespace {

Query allRows(const QString &table)
{
    return Query {table, {}, Query::Compare::None, {}, {}};
}

// An author as read from the source catalogue: id and era are the source's ids, and must go
// through the maps in derive before they mean anything in the target.
struct AuthorRow
{
    QString id;
    QString name;
    QString era;
};

// Writes a catalogue made of the whole one: of the authors in every
// keep-th place (1: all of them), each with their biographies and poems,
// copies times over, one copy after the other, like a corpus repeated.
void derive(const QString &whole, const QString &output, int keep, int copies)
{
    auto source = Catalogue::open(whole);
    QList<QPair<QString, QString>> eras;
    for (auto rs = OpenRecordset(*source, Queries::allEras()); !rs->Eof(); rs->MoveNext())
        eras.append({rs->text(QStringLiteral("id")), rs->text(QStringLiteral("niandai"))});
    QList<AuthorRow> authors;
    for (auto rs = OpenRecordset(*source, Queries::allAuthors()); !rs->Eof(); rs->MoveNext())
        authors.append({rs->text(QStringLiteral("id")), rs->text(QStringLiteral("zz")), rs->text(QStringLiteral("niandaiid"))});

    // Written under another name and renamed at the end, so that a run broken off halfway leaves
    // no file that cachedCatalogue would take for a finished one.
    const QString temporary = output + QStringLiteral(".part");
    QFile::remove(temporary);
    auto target = Catalogue::create(temporary);
    CatalogueWriter::tuneForBulkLoad(*target);
    // The index is dropped for the load and built once after the last poem, rather than kept up
    // with each insert.
    SearchIndex::drop(*target);
    sqlite::Transaction transaction(*target);
    CatalogueWriter writer(*target);
    // Eras are added once and shared by all copies; only authors, biographies and poems are
    // repeated.
    QHash<QString, QString> eraIds;
    for (const auto &era : std::as_const(eras))
        eraIds.insert(era.first, writer.addEra(era.second));
    // One map of old to new ids for each copy, as each adds its authors again: with copies 3, an
    // author gets three new ids. With keep 3, places 0, 3, 6 and so on are taken.
    QList<QHash<QString, QString>> authorIds(copies);
    for (int copy = 0; copy < copies; ++copy) {
        for (qsizetype i = 0; i < authors.size(); i += keep)
            authorIds[copy].insert(authors.at(i).id, writer.addAuthor(authors.at(i).name, eraIds.value(authors.at(i).era)));
    }
    for (int copy = 0; copy < copies; ++copy) {
        for (auto rs = OpenRecordset(*source, allRows(QStringLiteral("xiaozhuan"))); !rs->Eof(); rs->MoveNext()) {
            // An author passed over by keep is not in the map, so the lookup gives an empty string
            // and the row is left out.
            const QString author = authorIds.at(copy).value(rs->text(QStringLiteral("zzid")));
            if (!author.isEmpty())
                writer.addBiography(author, rs->text(QStringLiteral("Text")));
        }
    }
    for (int copy = 0; copy < copies; ++copy) {
        for (auto rs = OpenRecordset(*source, allRows(QStringLiteral("shici"))); !rs->Eof(); rs->MoveNext()) {
            const QString author = authorIds.at(copy).value(rs->text(QStringLiteral("zzid")));
            if (!author.isEmpty())
                writer.addPoem(author, rs->text(QStringLiteral("Title")), rs->textOrEmpty(QStringLiteral("Text")),
                    rs->textOrEmpty(QStringLiteral("js")));
        }
    }
    Catalogue::setScript(*target, Catalogue::script(*source));
    SearchIndex::build(*target);
    transaction.commit();
    target.reset();
    // QFile::rename does not overwrite, so output must not exist yet; cachedCatalogue calls derive
    // only when it is missing.
    if (!QFile::rename(temporary, output)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
        std::exit(1);
    }
}

} // namespace

QString scaleName(Scale scale)
{
    switch (scale) {
    case Scale::Third:
        return QStringLiteral("a third");
    case Scale::Whole:
        return QStringLiteral("whole");
    case Scale::Triple:
        return QStringLiteral("three times");
    }
    return {};
}

namespace {

// A kept catalogue indexed by an older version is indexed anew once, so the
// start-ups measured find it current.
void keepIndexCurrent(const QString &path)
{
    auto db = Catalogue::open(path);
    if (SearchIndex::isCurrent(*db))
        return;
    print(QStringLiteral("indexing %1 anew for this version").arg(path));
    SearchIndex::build(*db);
}

} // namespace

QString cachedCatalogue(Scale scale, const QString &cache, const QString &corpus)
{
    QDir().mkpath(cache);
    QString whole = QDir(cache).filePath(QStringLiteral("whole.DLL"));
    if (!QFile::exists(whole)) {
        print(QStringLiteral("importing the whole corpus into %1 (kept for later runs)").arg(whole));
        importWholeCorpus(corpus, whole);
    }
    if (scale == Scale::Whole) {
        keepIndexCurrent(whole);
        return whole;
    }
    QString path = QDir(cache).filePath(scale == Scale::Third ? QStringLiteral("third.DLL") : QStringLiteral("triple.DLL"));
    if (!QFile::exists(path)) {
        print(QStringLiteral("writing the catalogue of %1 the corpus into %2 (kept for later runs)").arg(scaleName(scale), path));
        QElapsedTimer timer;
        timer.start();
        try {
            // A third means every third author, once (3, 1), so the share of poems is only roughly
            // a third; three times means every author, three times over (1, 3).
            derive(whole, path, scale == Scale::Third ? 3 : 1, scale == Scale::Triple ? 3 : 1);
        } catch (const DatabaseError &error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.description()));
            std::exit(1);
        }
        print(QStringLiteral("  written and indexed in %1 s").arg(double(timer.elapsed()) / 1000, 0, 'f', 1));
    }
    keepIndexCurrent(path);
    return path;
}

// Works on a scratch copy, leaving the catalogue as it was; gives -1 if the copy cannot be made.
qint64 sizeWithoutIndex(const QString &catalogue, const QString &scratchFolder)
{
    const QString copy = QDir(scratchFolder).filePath(QStringLiteral("without-index.DLL"));
    QFile::remove(copy);
    if (!QFile::copy(catalogue, copy))
        return -1;
    {
        auto db = Catalogue::open(copy);
        SearchIndex::drop(*db);
        // Dropping tables only marks their pages as free; VACUUM rewrites the file without them,
        // so that its size shrinks.
        db->execute(QStringLiteral("VACUUM"));
    }
    const qint64 size = QFileInfo(copy).size();
    QFile::remove(copy);
    return size;
}

} // namespace Bench
