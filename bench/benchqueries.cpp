// bench-queries [CORPUS] [--catalogue PATH] [--runs N] [--text TEXT]: times each query of
// the catalogue on a whole-corpus catalogue, walking every row as the windows
// do. Without --catalogue it imports the corpus first; a given catalogue is
// copied, since the favourites query needs some poems marked.

#include "benchsupport.h"
#include "store/catalogue.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

namespace {

// Opens a query and walks it to the end, reading a field of each row.
int walk(sqlite::Database &db, const Query &query, const QString &field)
{
    int count = 0;
    auto rs = OpenRecordset(db, query);
    for (; !rs->Eof(); rs->MoveNext()) {
        if (!rs->textOrEmpty(field).isNull())
            ++count;
    }
    rs->Close();
    return count;
}

// The first row's field, to pick the values the timed queries use.
QString first(sqlite::Database &db, const Query &query, const QString &field)
{
    auto rs = OpenRecordset(db, query);
    return rs->Eof() ? QString() : rs->textOrEmpty(field);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString text = Bench::option(QCoreApplication::arguments(), QStringLiteral("--text"), QStringLiteral("明月"));
    const Bench::CatalogueRun options = Bench::catalogueRun(QCoreApplication::arguments(), {QStringLiteral("--text")});
    const int runs = options.runs;

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString path = folder.filePath(QStringLiteral("Update.DLL"));
    if (!Bench::prepareCatalogue(options.catalogue, options.arguments, path))
        return 1;

    std::unique_ptr<sqlite::Database> db = Catalogue::open(path);

    // The most prolific author, a poem of theirs, and a hundred favourites.
    const QString author = first(*db, Queries::authorByName(QStringLiteral("陆游")), QStringLiteral("id"));
    const QString poem = first(*db, Queries::authorPoems(author), QStringLiteral("id"));
    {
        auto transaction = Catalogue::beginTransaction(*db);
        auto rs = OpenRecordset(*db, Queries::authorPoems(author));
        for (int marked = 0; !rs->Eof() && marked < 100; rs->MoveNext(), ++marked) {
            rs->setField(QStringLiteral("fav"), QStringLiteral("1"));
            rs->Update();
        }
        rs->Close();
        transaction->commit();
    }

    const QString title = QStringLiteral("Title");
    Bench::print(
        QStringLiteral("queries on %1 (author id %2, poem id %3, search text \"%4\"), %5 runs each")
            .arg(options.catalogue.isEmpty() ? QStringLiteral("the whole corpus") : options.catalogue, author, poem, text)
            .arg(runs));
    Bench::time(
        QStringLiteral("all eras"), runs, [&] { return walk(*db, Queries::allEras(), QStringLiteral("niandai")); },
        QStringLiteral("rows"));
    Bench::time(
        QStringLiteral("all authors"), runs, [&] { return walk(*db, Queries::allAuthors(), QStringLiteral("zz")); },
        QStringLiteral("rows"));
    Bench::time(
        QStringLiteral("an author's poems (陆游)"), runs, [&] { return walk(*db, Queries::authorPoems(author), title); },
        QStringLiteral("rows"));
    Bench::time(
        QStringLiteral("one poem"), runs, [&] { return walk(*db, Queries::poem(poem), QStringLiteral("Text")); },
        QStringLiteral("rows"));
    Bench::time(
        QStringLiteral("a biography"), runs, [&] { return walk(*db, Queries::biography(author), QStringLiteral("Text")); },
        QStringLiteral("rows"));
    Bench::time(
        QStringLiteral("title search"), runs, [&] { return walk(*db, Queries::titleSearch(text), title); },
        QStringLiteral("rows"));
    Bench::time(
        QStringLiteral("text search"), runs, [&] { return walk(*db, Queries::textSearch(text), title); }, QStringLiteral("rows"));
    Bench::time(
        QStringLiteral("notes search"), runs, [&] { return walk(*db, Queries::notesSearch(text), title); },
        QStringLiteral("rows"));
    Bench::time(
        QStringLiteral("author search (with poems)"), runs,
        [&] {
            // Each matching author's poems, as the search walks them.
            int rows = 0;
            auto authors = OpenRecordset(*db, Queries::authorSearch(text));
            for (; !authors->Eof(); authors->MoveNext())
                rows += walk(*db, Queries::authorPoems(authors->text(QStringLiteral("id"))), title);
            return rows;
        },
        QStringLiteral("rows"));
    Bench::time(
        QStringLiteral("favourites"), runs, [&] { return walk(*db, Queries::favourites(), title); }, QStringLiteral("rows"));
    return 0;
}
