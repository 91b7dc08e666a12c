#pragma once

#include "store/postinglist.h"
#include "store/searchindex.h"
#include "store/sqlite.h"

#include <QString>

// What the plain query answers for a search text: the reference the index
// and every search of the store are held to.
namespace LikeReference {

inline QString columnName(SearchIndex::Column column)
{
    switch (column) {
    case SearchIndex::Column::Title:
        return QStringLiteral("Title");
    case SearchIndex::Column::Text:
        return QStringLiteral("Text");
    case SearchIndex::Column::Notes:
        return QStringLiteral("js");
    case SearchIndex::Column::AuthorName:
        return QStringLiteral("zz");
    }
    return {};
}

inline QString tableOf(SearchIndex::Column column)
{
    return column == SearchIndex::Column::AuthorName ? QStringLiteral("zuozhe") : QStringLiteral("shici");
}

// The rows whose column is LIKE '%' + text + '%', by id; an error of the
// query (a pattern too long for LIKE) is raised as the search raises it.
inline PostingList::Ids rows(sqlite::Database &db, SearchIndex::Column column, const QString &text)
{
    auto statement = db.prepare(
        QStringLiteral("SELECT rowid FROM %1 WHERE %2 LIKE ? ORDER BY rowid").arg(tableOf(column), columnName(column)));
    statement.bind(1, QString(QLatin1Char('%') + text + QLatin1Char('%')));
    PostingList::Ids rows;
    while (statement.step())
        rows.push_back(statement.integer(0));
    return rows;
}

} // namespace LikeReference
