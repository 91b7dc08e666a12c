// The key scheme: which lists a value belongs to and the key each list is
// stored under. Any change here changes the lists, and so the format version.

#include "store/searchindexinternal.h"

#include <sqlite3.h>

namespace SearchIndex::Internal {

// The enumerator's number is the index, so kColumns must list its columns in the order of Column.
const ColumnPlace &place(Column column)
{
    return kColumns.at(std::size_t(column));
}

const ColumnPlace &place(const Source &source, int slot)
{
    // The source is matched by address: a copy of a Source, however equal, finds no column.
    for (const ColumnPlace &column : kColumns) {
        if (column.source == &source && column.slot == slot)
            return column;
    }
    throw DatabaseError(1, QStringLiteral("no searched column"));
}

QString quoted(const char *identifier)
{
    return QLatin1Char('"') + QString::fromLatin1(identifier) + QLatin1Char('"');
}

QString tableOf(const ColumnPlace &column)
{
    return quoted(column.source->table);
}

QString nameOf(const ColumnPlace &column)
{
    return quoted(column.source->columns.at(std::size_t(column.slot)));
}

quint64 lengthKey(const ColumnPlace &column, qsizetype length)
{
    // Every length above kLongestLength shares the last list, so searchLists lets LIKE confirm a
    // pattern that asks for more.
    return listKey(column, Kind::Length, quint64(std::min(length, kLongestLength)));
}

quint64 goneKey(const Source &source)
{
    // There is one gone list for a source, not one for each column, so it is filed under the
    // column in slot 0.
    return listKey(place(source, 0), Kind::Gone);
}

bool inRange(qint64 id)
{
    return id >= 1 && id <= PostingList::kMaxId;
}

Value readValue(const sqlite::Statement &statement, int column)
{
    Value value;
    switch (statement.type(column)) {
    case SQLITE_NULL:
        return value;
    case SQLITE_TEXT:
        value.chars = Like::characters(statement.utf8(column));
        // A single character above kLastCharacter makes the whole value Other. searchLists puts
        // the rows of that list to LIKE.
        value.kind = std::any_of(value.chars.begin(), value.chars.end(), [](Char c) { return c > kLastCharacter; })
            ? Value::Kind::Other
            : Value::Kind::Text;
        return value;
    default:
        value.kind = Value::Kind::Other;
        return value;
    }
}

void appendPairs(const ColumnPlace &column, const Value &value, std::vector<quint64> &pairs)
{
    if (value.kind != Value::Kind::Text)
        return;
    // Only what this call adds is sorted and freed of repeats; keys already in the vector stay as
    // they are. If both pairs count, "abab" adds "ab" and "ba" once each.
    const std::size_t from = pairs.size();
    for (std::size_t i = 0; i + 1 < value.chars.size(); ++i) {
        if (paired(value.chars[i], value.chars[i + 1]))
            pairs.push_back(pairKey(column, value.chars[i], value.chars[i + 1]));
    }
    std::sort(pairs.begin() + qsizetype(from), pairs.end());
    pairs.erase(std::unique(pairs.begin() + qsizetype(from), pairs.end()), pairs.end());
}

} // namespace SearchIndex::Internal
