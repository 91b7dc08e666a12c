// Query planning: which lists answer a search, and which rows LIKE must
// confirm or answer alone.

#include "store/searchindexinternal.h"

#include <sqlite3.h>

namespace SearchIndex {

using namespace Internal;

namespace {

// The lists that hold every row containing the run, and whether they hold no
// other row.
struct RunLists
{
    std::vector<quint64> keys;
    bool exact = true;
};

void addRun(Reader &reader, const ColumnPlace &column, const std::vector<Char> &run, RunLists &lists)
{
    const auto character = [&](Char c) {
        // A character no text value holds has no list: the run is in no row.
        lists.keys.push_back(c > kLastCharacter ? listKey(column, Kind::Character, 0) : characterKey(column, c));
    };
    if (run.size() == 1) {
        character(run.front());
        return;
    }
    if (run.size() > 2)
        lists.exact = false;
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
        if (!paired(run[i], run[i + 1]) || run[i] > kLastCharacter || run[i + 1] > kLastCharacter) {
            character(run[i]);
            character(run[i + 1]);
            lists.exact = false;
            continue;
        }
        const quint64 pair = pairKey(column, run[i], run[i + 1]);
        if (reader.has(pair)) {
            lists.keys.push_back(pair);
        } else {
            // The shared list narrowed by both characters' lists.
            lists.keys.push_back(bucketKey(column, run[i], run[i + 1]));
            character(run[i]);
            character(run[i + 1]);
            lists.exact = false;
        }
    }
}

// The rows in every one of the lists: the shortest first, so the rest only
// narrow what is left.
Ids intersectLists(Reader &reader, std::vector<quint64> keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<QByteArray> lists;
    lists.reserve(keys.size());
    for (const quint64 key : keys)
        lists.push_back(reader.bytes(key));
    std::sort(lists.begin(), lists.end(),
        [](const QByteArray &a, const QByteArray &b) { return PostingList::count(a) < PostingList::count(b); });
    Ids rows;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        if (i == 0) {
            rows = decoded(lists[i]);
        } else {
            rows = PostingList::intersection(rows, decoded(lists[i]));
        }
        if (rows.empty())
            break;
    }
    return rows;
}

// Asking LIKE about this many rows one by one costs about what a scan of
// the whole table costs.
qint64 confirmLimit(sqlite::Database &db, const ColumnPlace &column)
{
    const qint64 rows = scalar(db, QStringLiteral("SELECT max(rowid) FROM %1").arg(tableOf(column)));
    return std::max<qint64>(2000, rows / 8);
}

const QString kLikeCondition = QStringLiteral("%1 LIKE ?2");
const QString kNullCondition = QStringLiteral("%1 IS NULL");

// The search's answer from the lists, with LIKE's for the rows they cannot
// tell. Raises Damaged when a list it reads is.
Ids searchLists(sqlite::Database &db, Reader &reader, const ColumnPlace &column, const std::vector<std::vector<Char>> &runs,
    const Like::LikePattern &like, const QVariant &pattern)
{
    RunLists lists;
    if (runs.empty()) {
        // Only wildcards: the text values with at least as many characters
        // as the pattern has "_", exactly so up to the longest length list.
        qsizetype any = 0;
        for (const Like::LikePattern::Piece &piece : like.pieces())
            any += qsizetype(piece.size());
        lists.keys.push_back(lengthKey(column, any));
        lists.exact = any <= kLongestLength;
    }
    for (const std::vector<Char> &run : runs)
        addRun(reader, column, run, lists);
    const bool exact = lists.exact && (runs.empty() || (runs.size() == 1 && like.isSubstring()));

    // The lists' answer for the rows whose entries stand; LIKE's for the
    // changed rows that are there.
    const Ids present = reader.present(*column.source);
    Ids listed = PostingList::difference(intersectLists(reader, lists.keys), reader.masked(*column.source, present));
    Ids toConfirm = PostingList::sortedUnion(present, reader.ids(listKey(column, Kind::Other)));
    if (!exact)
        toConfirm = PostingList::sortedUnion(std::move(toConfirm), listed);
    if (qint64(toConfirm.size()) > confirmLimit(db, column))
        return reader.scan(column, kLikeCondition, pattern);
    Ids found = reader.confirm(column, toConfirm, kLikeCondition, pattern);
    if (exact)
        found = PostingList::sortedUnion(std::move(listed), found);
    return PostingList::sortedUnion(std::move(found), reader.outOfRange(column, kLikeCondition, pattern));
}

} // namespace

Ids search(sqlite::Database &db, Column which, const QString &text)
{
    const ColumnPlace &column = place(which);
    // The pattern exactly as the plain query binds it.
    const QByteArray utf8 = sqlite::toUtf8(QLatin1Char('%') + text + QLatin1Char('%'));
    const QVariant pattern(QString::fromUtf8(utf8));
    const Like::LikePattern like(utf8);
    const std::vector<std::vector<Char>> runs = like.literalRuns();

    sqlite::Savepoint read(db);
    Reader reader(db);
    Ids found;
    // A pattern too long for LIKE to accept is LIKE's to answer, errors
    // included; so is every search once a damaged list was found.
    if (utf8.size() > sqlite3_limit(db.handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1) || foundDamaged(db)) {
        found = reader.scan(column, kLikeCondition, pattern);
        read.release();
        return found;
    }
    try {
        found = searchLists(db, reader, column, runs, like, pattern);
    } catch (const Damaged &) {
        markDamaged(db);
        found = reader.scan(column, kLikeCondition, pattern);
    }
    read.release();
    return found;
}

Ids poemsWithoutTitle(sqlite::Database &db)
{
    const ColumnPlace &column = place(Column::Title);
    sqlite::Savepoint read(db);
    Reader reader(db);
    Ids found;
    try {
        if (foundDamaged(db))
            throw Damaged();
        const Ids present = reader.present(*column.source);
        found = PostingList::difference(reader.ids(listKey(column, Kind::Null)), reader.masked(*column.source, present));
        found = PostingList::sortedUnion(std::move(found), reader.confirm(column, present, kNullCondition, {}));
        found = PostingList::sortedUnion(std::move(found), reader.outOfRange(column, kNullCondition, {}));
    } catch (const Damaged &) {
        markDamaged(db);
        found = reader.scan(column, kNullCondition, {});
    }
    read.release();
    return found;
}

} // namespace SearchIndex
