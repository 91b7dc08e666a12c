#pragma once

#include "store/cataloguestore.h"
#include "store/databaseerror.h"
#include "store/postinglist.h"
#include "store/searchindex.h"
#include "store/sqlite.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <utility>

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

// The answer of a search, or the number of the error it ended with.
template<typename Result, typename Search> std::pair<Result, std::optional<int>> attempt(Search search)
{
    Result result {};
    try {
        search(result);
    } catch (const DatabaseError &error) {
        return {result, error.number()};
    }
    return {result, std::nullopt};
}

// Element by element: Qt 6.4's QList == hands memcmp the null data of two
// empty lists, which UBSan reports.
template<typename List> bool same(const std::pair<List, std::optional<int>> &a, const std::pair<List, std::optional<int>> &b)
{
    return a.second == b.second && std::equal(a.first.begin(), a.first.end(), b.first.begin(), b.first.end());
}

// Searches for the text in each column of the index and in each of the
// store's four modes on CatalogueConnection (db), and compares each answer
// with the plain LIKE query's, errors included. Returns where they differ,
// or an empty text; searches counts the comparisons made.
inline QString disagreement(sqlite::Database &db, const QString &text, int *searches = nullptr)
{
    constexpr SearchIndex::Column columns[]
        = {SearchIndex::Column::Title, SearchIndex::Column::Text, SearchIndex::Column::Notes, SearchIndex::Column::AuthorName};
    constexpr SearchMode modes[] = {SearchMode::Title, SearchMode::Text, SearchMode::Author, SearchMode::Notes};
    for (const SearchIndex::Column column : columns) {
        const auto found = attempt<PostingList::Ids>([&](PostingList::Ids &ids) { ids = SearchIndex::search(db, column, text); });
        const auto expected = attempt<PostingList::Ids>([&](PostingList::Ids &ids) { ids = rows(db, column, text); });
        if (searches)
            ++*searches;
        if (!same(found, expected))
            return QStringLiteral("the index of %1 answers unlike LIKE").arg(columnName(column));
    }
    for (const SearchMode mode : modes) {
        const auto found
            = attempt<QList<CatalogueId>>([&](QList<CatalogueId> &hits) { CatalogueStore::searchPoems(mode, text, hits); });
        const auto expected = attempt<QList<CatalogueId>>(
            [&](QList<CatalogueId> &hits) { CatalogueStore::searchPoemsWithLike(mode, text, hits); });
        if (searches)
            ++*searches;
        if (!same(found, expected))
            return QStringLiteral("search mode %1 lists unlike its LIKE queries").arg(int(mode));
    }
    return {};
}

} // namespace LikeReference
