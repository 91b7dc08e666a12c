#include "store/plainsearch.h"

namespace PlainSearch {

QList<CatalogueId> searchPoems(sqlite::Database &db, SearchMode mode, const QString &text)
{
    // The title's own index holds the ids beside the titles, so the title
    // search reads that instead of the table; the author search is one
    // statement, the authors found by a sub-select whose ids are cast to
    // text as the poems keep them: compared as numbers, SQLite would read
    // every poem's author instead of seeking them in their index.
    QString sql;
    switch (mode) {
    case SearchMode::Title:
        sql = QStringLiteral("SELECT id FROM shici WHERE Title LIKE ?");
        break;
    case SearchMode::Text:
        sql = QStringLiteral("SELECT id FROM shici WHERE Text LIKE ?");
        break;
    case SearchMode::Author:
        sql = QStringLiteral("SELECT id FROM shici WHERE zzid IN (SELECT CAST(id AS TEXT) FROM zuozhe WHERE zz LIKE ?)");
        break;
    case SearchMode::Notes:
        sql = QStringLiteral("SELECT id FROM shici WHERE js LIKE ?");
        break;
    }
    auto statement = db.prepare(sql);
    statement.bind(1, QVariant(QLatin1Char('%') + text + QLatin1Char('%')));
    QList<CatalogueId> ids;
    while (statement.step())
        ids.append(statement.integer(0));
    return ids;
}

} // namespace PlainSearch
