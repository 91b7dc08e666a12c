#pragma once

// Shared by the files of the search index alone (searchindex.cpp, the key
// scheme, the build, the log and the query); nothing outside the store
// includes it.

#include "store/databaseerror.h"
#include "store/likepattern.h"
#include "store/searchindex.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <vector>

namespace SearchIndex::Internal {

using Like::Char;
using PostingList::Ids;

// Written into the catalogue with the index; a catalogue whose index carries
// another text is indexed anew. It names everything that shapes the lists.
inline const QString kVersion
    = QStringLiteral("5 elias-fano sealed pairs 256 buckets 4096 8192 1024 1024 separators 1 gone list rowid guarded lengths 8");
inline const QString kVersionName = QStringLiteral("search_index");
// What the guards write in the version's place when another program changes
// or deletes a list: the index is built anew when the catalogue is next
// opened, and LIKE answers until then.
inline const QString kDamaged = QStringLiteral("damaged");
// The schema's version number when the index was written. Dropping a
// trigger changes it: a program that drops the triggers, writes rows and
// puts the triggers back leaves lists that miss its writes, and a changed
// number tells of it at no cost.
inline const QString kSchemaName = QStringLiteral("search_schema");

// A log of more changed rows than this is folded into the lists by
// maintain(); more than the rebuild limit are cheaper to index anew, as are
// deleted rows past an eighth of the table (opening the catalogue does that).
inline constexpr qint64 kLogLimit = 500;
inline constexpr qint64 kRebuildLimit = 20000;
// Characters past this are not Unicode: a value holding one (only malformed
// UTF-8 decodes so) is always confirmed by LIKE.
inline constexpr Char kLastCharacter = 0x10FFFF;
inline constexpr int kCharacterBits = 21;

// A table with the columns it searches; a source's number tells its rows
// apart in the log.
struct Source
{
    int number;
    const char *table;
    std::array<const char *, 3> columns;
    int columnCount;
};

inline constexpr Source kPoems {0, "shici", {"Title", "Text", "js"}, 3};
inline constexpr Source kAuthors {1, "zuozhe", {"zz", nullptr, nullptr}, 1};
inline constexpr std::array<const Source *, 2> kSources {&kPoems, &kAuthors};

// One searched column: its source, its place among the source's columns, its
// number in the list keys, and how many hashed lists its rare pairs share.
struct ColumnPlace
{
    const Source *source;
    int slot;
    int number;
    quint32 buckets;
};

inline constexpr std::array<ColumnPlace, 4> kColumns {{
    {&kPoems, 0, 0, 4096},
    {&kPoems, 1, 1, 8192},
    {&kPoems, 2, 2, 1024},
    {&kAuthors, 0, 3, 1024},
}};

const ColumnPlace &place(Column column);
const ColumnPlace &place(const Source &source, int slot);
QString quoted(const char *identifier);
QString tableOf(const ColumnPlace &column);
QString nameOf(const ColumnPlace &column);

// The key scheme (searchkeys.cpp): every list's key, and the lists a value
// belongs to.
// List keys: the column, the kind of list, and what it is the list of.
// Gone: the rows deleted since the lists were written, which the lists still
// hold; one list per source, under its first column. Length: the text values
// of at least so many characters.
enum class Kind : quint64 { Character = 1, Pair = 2, Bucket = 3, Other = 4, Null = 5, Gone = 6, Length = 7 };

// Inline, as the build makes a few keys for every character it reads.
inline constexpr int kKindShift = 44;
inline constexpr int kColumnShift = 52;

inline quint64 listKey(const ColumnPlace &column, Kind kind, quint64 payload = 0)
{
    return (quint64(column.number) << kColumnShift) | (quint64(kind) << kKindShift) | payload;
}

inline Kind kindOf(quint64 key)
{
    return Kind((key >> kKindShift) & 0xFF);
}

inline quint64 payloadOf(quint64 key)
{
    return key & ((quint64(1) << kKindShift) - 1);
}

inline int columnNumberOf(quint64 key)
{
    return int(key >> kColumnShift);
}

inline quint64 characterKey(const ColumnPlace &column, Char c)
{
    return listKey(column, Kind::Character, c);
}

inline quint64 pairKey(const ColumnPlace &column, Char first, Char second)
{
    return listKey(column, Kind::Pair, (quint64(first) << kCharacterBits) | second);
}

inline quint64 bucketKey(const ColumnPlace &column, Char first, Char second)
{
    quint32 h = (first * 0x9E3779B1u) ^ (second * 0x85EBCA77u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return listKey(column, Kind::Bucket, h % column.buckets);
}

// Text values have a length list for each count of characters from none to
// this many: a search of only wildcards ("%", "_", "_%_") matches the values
// with at least as many characters as it has "_".
inline constexpr qsizetype kLongestLength = 8;

quint64 lengthKey(const ColumnPlace &column, qsizetype length);
quint64 goneKey(const Source &source);

// Punctuation, spaces and line breaks stand between words: pairs with one of
// them are left out of the pair lists (they are two in five of all pairs, and
// hardly ever searched for), and a search holding one narrows by its
// characters alone. Fixed ranges, so the choice never changes under an index.
inline bool separates(Char c)
{
    if (c < 0x80)
        return !((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'));
    // Nearly every character of the poems lies here, between the ranges.
    if (c >= 0x3040 && c < 0xFE30)
        return false;
    return c <= 0xBF || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40)
        || (c >= 0xFF5B && c <= 0xFF65);
}

inline bool paired(Char first, Char second)
{
    return !separates(first) && !separates(second);
}

bool inRange(qint64 id);

// A value as the index sees it: NULL, text (its folded characters), or
// anything else (a number, a blob, malformed text), which LIKE always checks.
struct Value
{
    enum class Kind { Null, Text, Other } kind = Kind::Null;
    std::vector<Char> chars;
};

Value readValue(const sqlite::Statement &statement, int column);

// The lists a value belongs to, sorted, each once. ownList tells whether a
// pair has a list of its own.
template<typename OwnList> std::vector<quint64> keysOf(const ColumnPlace &column, const Value &value, OwnList ownList)
{
    std::vector<quint64> keys;
    if (value.kind == Value::Kind::Null)
        return {listKey(column, Kind::Null)};
    if (value.kind == Value::Kind::Other)
        return {listKey(column, Kind::Other)};
    keys.reserve(value.chars.size() * 2 + kLongestLength + 1);
    for (qsizetype length = 0; length <= std::min(qsizetype(value.chars.size()), kLongestLength); ++length)
        keys.push_back(lengthKey(column, length));
    for (std::size_t i = 0; i < value.chars.size(); ++i) {
        keys.push_back(characterKey(column, value.chars[i]));
        if (i + 1 < value.chars.size() && paired(value.chars[i], value.chars[i + 1])) {
            const quint64 pair = pairKey(column, value.chars[i], value.chars[i + 1]);
            keys.push_back(ownList(pair) ? pair : bucketKey(column, value.chars[i], value.chars[i + 1]));
        }
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// The distinct pairs of a value, for counting the rows each is found in.
void appendPairs(const ColumnPlace &column, const Value &value, std::vector<quint64> &pairs);

// The catalogue's side (searchindex.cpp): the rows a build or a fold reads,
// the marks that tell the index current, and the damaged connections.

// The rowid and searched columns of every row of a source, in row order.
QString rowsOf(const Source &source);
qint64 schemaVersion(sqlite::Database &db);
void markCurrent(sqlite::Database &db);
// The connections that read a damaged list: their searches go to LIKE, and
// their next write marks the index for building anew.
QSet<quint64> &damagedConnections();
bool foundDamaged(sqlite::Database &db);
void markDamaged(sqlite::Database &db);
qint64 scalar(sqlite::Database &db, const QString &sql);

// Raised inside the index when a stored list is not what the index wrote:
// the search then answers with LIKE and the index is built anew.
struct Damaged
{
};

Ids decoded(const QByteArray &list);

// Reads the index's lists and confirms rows with LIKE, within one read of
// the file.
class Reader
{
public:
    explicit Reader(sqlite::Database &db)
        : m_db(db)
        , m_list(db.prepare(QStringLiteral("SELECT ids FROM search_lists WHERE id = ?")))
        , m_exists(db.prepare(QStringLiteral("SELECT 1 FROM search_lists WHERE id = ?")))
    {
    }

    // The list stored under the key, an empty one where there is none.
    // Bytes that do not carry the key's list raise Damaged.
    QByteArray bytes(quint64 key)
    {
        m_list.reset();
        m_list.bind(1, qint64(key));
        if (!m_list.step()) {
            m_list.reset();
            return PostingList::encode({});
        }
        const QByteArray stored = m_list.blob(0).toByteArray();
        m_list.reset();
        QByteArrayView list;
        if (!PostingList::unseal(key, stored, list))
            throw Damaged();
        return list.toByteArray();
    }

    // Whether the key has a list of its own, without reading the list: a
    // long one runs over many pages.
    bool has(quint64 key)
    {
        m_exists.reset();
        m_exists.bind(1, qint64(key));
        const bool found = m_exists.step();
        m_exists.reset();
        return found;
    }

    Ids ids(quint64 key) { return decoded(bytes(key)); }

    // The rows of a source changed since the lists were written and still
    // there (or back): LIKE answers for them.
    Ids present(const Source &source)
    {
        auto statement = m_db.prepare(QStringLiteral("SELECT row FROM search_log WHERE gone = 0 AND source = ? ORDER BY row"));
        statement.bind(1, qint64(source.number));
        Ids rows;
        while (statement.step())
            rows.push_back(statement.integer(0));
        return rows;
    }

    // Every row of a source whose lists' entries do not stand: the present
    // changed rows and the gone ones.
    Ids masked(const Source &source, const Ids &present) { return PostingList::sortedUnion(ids(goneKey(source)), present); }

    // Those of the rows for which the condition on the column holds.
    Ids confirm(const ColumnPlace &column, const Ids &rows, const QString &condition, const QVariant &pattern)
    {
        auto statement = m_db.prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(condition.arg(nameOf(column)), tableOf(column)));
        Ids confirmed;
        for (const qint64 row : rows) {
            // A reset clears the bindings as well.
            statement.reset();
            statement.bind(1, row);
            if (pattern.isValid())
                statement.bind(2, pattern);
            if (statement.step() && statement.integer(0) == 1)
                confirmed.push_back(row);
        }
        return confirmed;
    }

    // The rows that lie outside the ids a list can hold, for which the
    // condition holds. There are none unless another program wrote them: the
    // table's first and last row ids tell at once.
    Ids outOfRange(const ColumnPlace &column, const QString &condition, const QVariant &pattern)
    {
        // Each end on its own: min() and max() together would scan the table.
        auto ends = m_db.prepare(
            QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)").arg(tableOf(column)));
        if (!ends.step() || ends.isNull(0) || (inRange(ends.integer(0)) && inRange(ends.integer(1))))
            return {};
        // Each range on its own, below the lists' ids and above them: SQLite
        // scans the whole table for the two joined by OR.
        Ids rows;
        for (const QString &range : {QStringLiteral("rowid < 1"), QStringLiteral("rowid > %1").arg(PostingList::kMaxId)}) {
            auto statement = m_db.prepare(QStringLiteral("SELECT rowid FROM %1 WHERE %2 AND %3 ORDER BY rowid")
                                              .arg(tableOf(column), range, condition.arg(nameOf(column))));
            if (pattern.isValid())
                statement.bind(2, pattern);
            while (statement.step())
                rows.push_back(statement.integer(0));
        }
        return rows;
    }

    // Every row for which the condition holds, read from the table.
    Ids scan(const ColumnPlace &column, const QString &condition, const QVariant &pattern)
    {
        auto statement = m_db.prepare(
            QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY rowid").arg(tableOf(column), condition.arg(nameOf(column))));
        if (pattern.isValid())
            statement.bind(2, pattern);
        Ids rows;
        while (statement.step())
            rows.push_back(statement.integer(0));
        return rows;
    }

private:
    sqlite::Database &m_db;
    sqlite::Statement m_list;
    sqlite::Statement m_exists;
};

// The log (searchlog.cpp): its triggers and its folding into the lists.
const QStringList &triggerNames();
void createTables(sqlite::Database &db);
// True when the log holds so many rows that indexing anew is the cheaper way.
bool logTooLong(sqlite::Database &db);

} // namespace SearchIndex::Internal
