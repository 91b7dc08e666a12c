#include "store/searchindex.h"

#include "store/catalogue.h"
#include "store/databaseerror.h"
#include "store/likepattern.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <sqlite3.h>

namespace SearchIndex {

namespace {

using Like::Char;
using PostingList::Ids;

// Written into the catalogue with the index; a catalogue whose index carries
// another text is indexed anew. It names everything that shapes the lists.
const QString kVersion
    = QStringLiteral("5 elias-fano sealed pairs 256 buckets 4096 8192 1024 1024 separators 1 gone list rowid guarded lengths 8");
const QString kVersionName = QStringLiteral("search_index");
// What the guards write in the version's place when another program changes
// or deletes a list: the index is built anew when the catalogue is next
// opened, and LIKE answers until then.
const QString kDamaged = QStringLiteral("damaged");
// The schema's version number when the index was written. Dropping a
// trigger changes it: a program that drops the triggers, writes rows and
// puts the triggers back leaves lists that miss its writes, and a changed
// number tells of it at no cost.
const QString kSchemaName = QStringLiteral("search_schema");

// A log of more changed rows than this is folded into the lists by
// maintain(); more than the rebuild limit are cheaper to index anew, as are
// deleted rows past an eighth of the table (opening the catalogue does that).
constexpr qint64 kLogLimit = 500;
constexpr qint64 kRebuildLimit = 20000;
// Characters past this are not Unicode: a value holding one (only malformed
// UTF-8 decodes so) is always confirmed by LIKE.
constexpr Char kLastCharacter = 0x10FFFF;
constexpr int kCharacterBits = 21;

// A table with the columns it searches; a source's number tells its rows
// apart in the log.
struct Source
{
    int number;
    const char *table;
    std::array<const char *, 3> columns;
    int columnCount;
};

constexpr Source kPoems {0, "shici", {"Title", "Text", "js"}, 3};
constexpr Source kAuthors {1, "zuozhe", {"zz", nullptr, nullptr}, 1};
constexpr std::array<const Source *, 2> kSources {&kPoems, &kAuthors};

// One searched column: its source, its place among the source's columns, its
// number in the list keys, and how many hashed lists its rare pairs share.
struct ColumnPlace
{
    const Source *source;
    int slot;
    int number;
    quint32 buckets;
};

constexpr std::array<ColumnPlace, 4> kColumns {{
    {&kPoems, 0, 0, 4096},
    {&kPoems, 1, 1, 8192},
    {&kPoems, 2, 2, 1024},
    {&kAuthors, 0, 3, 1024},
}};

const ColumnPlace &place(Column column)
{
    return kColumns.at(std::size_t(column));
}

const ColumnPlace &place(const Source &source, int slot)
{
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

// List keys: the column, the kind of list, and what it is the list of.
// Gone: the rows deleted since the lists were written, which the lists still
// hold; one list per source, under its first column. Length: the text values
// of at least so many characters.
enum class Kind : quint64 { Character = 1, Pair = 2, Bucket = 3, Other = 4, Null = 5, Gone = 6, Length = 7 };

quint64 listKey(const ColumnPlace &column, Kind kind, quint64 payload = 0)
{
    return (quint64(column.number) << 52) | (quint64(kind) << 44) | payload;
}

quint64 characterKey(const ColumnPlace &column, Char c)
{
    return listKey(column, Kind::Character, c);
}

quint64 pairKey(const ColumnPlace &column, Char first, Char second)
{
    return listKey(column, Kind::Pair, (quint64(first) << kCharacterBits) | second);
}

quint64 bucketKey(const ColumnPlace &column, Char first, Char second)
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
constexpr qsizetype kLongestLength = 8;

quint64 lengthKey(const ColumnPlace &column, qsizetype length)
{
    return listKey(column, Kind::Length, quint64(std::min(length, kLongestLength)));
}

quint64 goneKey(const Source &source)
{
    return listKey(place(source, 0), Kind::Gone);
}

// Punctuation, spaces and line breaks stand between words: pairs with one of
// them are left out of the pair lists (they are two in five of all pairs, and
// hardly ever searched for), and a search holding one narrows by its
// characters alone. Fixed ranges, so the choice never changes under an index.
bool separates(Char c)
{
    if (c < 0x80)
        return !((c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'));
    return c <= 0xBF || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40)
        || (c >= 0xFF5B && c <= 0xFF65);
}

bool paired(Char first, Char second)
{
    return !separates(first) && !separates(second);
}

bool inRange(qint64 id)
{
    return id >= 1 && id <= PostingList::kMaxId;
}

// A value as the index sees it: NULL, text (its folded characters), or
// anything else (a number, a blob, malformed text), which LIKE always checks.
struct Value
{
    enum class Kind { Null, Text, Other } kind = Kind::Null;
    std::vector<Char> chars;
};

Value readValue(const sqlite::Statement &statement, int column)
{
    Value value;
    switch (statement.type(column)) {
    case SQLITE_NULL:
        return value;
    case SQLITE_TEXT:
        value.chars = Like::characters(statement.utf8(column));
        value.kind = std::any_of(value.chars.begin(), value.chars.end(), [](Char c) { return c > kLastCharacter; })
            ? Value::Kind::Other
            : Value::Kind::Text;
        return value;
    default:
        value.kind = Value::Kind::Other;
        return value;
    }
}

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
void appendPairs(const ColumnPlace &column, const Value &value, std::vector<quint64> &pairs)
{
    if (value.kind != Value::Kind::Text)
        return;
    const std::size_t from = pairs.size();
    for (std::size_t i = 0; i + 1 < value.chars.size(); ++i) {
        if (paired(value.chars[i], value.chars[i + 1]))
            pairs.push_back(pairKey(column, value.chars[i], value.chars[i + 1]));
    }
    std::sort(pairs.begin() + qsizetype(from), pairs.end());
    pairs.erase(std::unique(pairs.begin() + qsizetype(from), pairs.end()), pairs.end());
}

// Counts keys in a flat open-addressed table: a whole corpus has millions of
// distinct pairs, and this holds them in 12 bytes each.
class KeyCounter
{
public:
    KeyCounter()
        : m_keys(1 << 16, 0)
        , m_counts(1 << 16, 0)
    {
    }

    void add(quint64 key)
    {
        if ((m_used + 1) * 10 > m_keys.size() * 7)
            grow();
        ++m_counts[slot(key)];
    }

    template<typename Visit> void forEach(Visit visit) const
    {
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i])
                visit(m_keys[i], m_counts[i]);
        }
    }

private:
    std::size_t slot(quint64 key)
    {
        const std::size_t mask = m_keys.size() - 1;
        std::size_t i = std::size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask;
        while (m_keys[i] && m_keys[i] != key)
            i = (i + 1) & mask;
        if (!m_keys[i]) {
            m_keys[i] = key;
            ++m_used;
        }
        return i;
    }

    void grow()
    {
        std::vector<quint64> keys(m_keys.size() * 2, 0);
        std::vector<quint32> counts(m_keys.size() * 2, 0);
        keys.swap(m_keys);
        counts.swap(m_counts);
        m_used = 0;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (keys[i])
                m_counts[slot(keys[i])] = counts[i];
        }
    }

    std::vector<quint64> m_keys;
    std::vector<quint32> m_counts;
    std::size_t m_used = 0;
};

QString rowsOf(const Source &source)
{
    QString sql = QStringLiteral("SELECT rowid");
    for (int i = 0; i < source.columnCount; ++i)
        sql += QStringLiteral(", ") + quoted(source.columns.at(std::size_t(i)));
    return sql + QStringLiteral(" FROM ") + quoted(source.table) + QStringLiteral(" ORDER BY rowid");
}

const QStringList &triggerNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const Source *source : kSources) {
            for (const char *when : {"before_insert", "insert", "before_update", "update", "delete"})
                list << QStringLiteral("search_%1_%2").arg(QString::fromLatin1(source->table), QString::fromLatin1(when));
        }
        list << QStringLiteral("search_lists_update") << QStringLiteral("search_lists_delete");
        return list;
    }();
    return names;
}

// The index writes its lists only by INSERT OR REPLACE (which fires no
// delete trigger) and never deletes one but with its table: a list updated
// or deleted is another program's doing, and marks the index for building
// anew. Bytes written over a list in other ways fail its seal when read.
QString guards()
{
    const QString mark
        = QStringLiteral("INSERT OR REPLACE INTO catalogue_info (name, value) VALUES ('%1', '%2');").arg(kVersionName, kDamaged);
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS search_lists_update AFTER UPDATE ON search_lists BEGIN %1 END;"
                          "CREATE TRIGGER IF NOT EXISTS search_lists_delete AFTER DELETE ON search_lists BEGIN %1 END;")
        .arg(mark);
}

// The triggers that log a source's changed rows. A row is logged once until
// the log is folded in: the first change records the values the lists hold
// for it (indexed = 1), or that they hold nothing for it (a new row). The
// BEFORE triggers record a row that an INSERT OR REPLACE or a change of id is
// about to overwrite. A deleted row stays in the log, gone, with the values
// the lists still hold for it: folding it in would rewrite nearly every list
// (deleting the largest author would take seconds); a row written again
// under its id is no longer gone.
QString triggersOf(const Source &source)
{
    const QString table = quoted(source.table);
    const QString number = QString::number(source.number);
    QStringList columns;
    QStringList oldValues;
    for (int i = 0; i < 3; ++i) {
        const char *column = source.columns.at(std::size_t(i));
        columns << (column ? quoted(column) : QStringLiteral("NULL"));
        oldValues << (column ? QStringLiteral("OLD.") + quoted(column) : QStringLiteral("NULL"));
    }
    const QString logRow = QStringLiteral("INSERT OR IGNORE INTO search_log (source, row, indexed, v0, v1, v2) ");
    const QString logNew = QStringLiteral("INSERT OR IGNORE INTO search_log (source, row, indexed) VALUES (%1, NEW.rowid, 0);"
                                          "UPDATE search_log SET gone = 0 WHERE source = %1 AND row = NEW.rowid AND gone = 1;")
                               .arg(number);
    const QString logOld
        = logRow + QStringLiteral("VALUES (%1, OLD.rowid, 1, %2);").arg(number, oldValues.join(QStringLiteral(", ")));
    const QString logExisting = logRow
        + QStringLiteral("SELECT %1, rowid, 1, %2 FROM %3 WHERE rowid = NEW.rowid;")
              .arg(number, columns.join(QStringLiteral(", ")), table);
    // A row id changes under any of its names.
    const QStringList rowIds {QStringLiteral("id"), QStringLiteral("rowid"), QStringLiteral("oid"), QStringLiteral("_rowid_")};
    QStringList watched = rowIds;
    for (int i = 0; i < source.columnCount; ++i)
        watched << quoted(source.columns.at(std::size_t(i)));
    const QString prefix = QStringLiteral("search_") + QString::fromLatin1(source.table) + QLatin1Char('_');
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1before_insert BEFORE INSERT ON %2 BEGIN %3 END;"
                          "CREATE TRIGGER IF NOT EXISTS %1insert AFTER INSERT ON %2 BEGIN %4 END;"
                          "CREATE TRIGGER IF NOT EXISTS %1before_update BEFORE UPDATE OF %7 ON %2 "
                          "WHEN NEW.rowid IS NOT OLD.rowid BEGIN %3 END;"
                          "CREATE TRIGGER IF NOT EXISTS %1update AFTER UPDATE OF %5 ON %2 BEGIN %6 %4 END;"
                          "CREATE TRIGGER IF NOT EXISTS %1delete AFTER DELETE ON %2 BEGIN %6 END;")
        .arg(prefix, table, logExisting, logNew, watched.join(QStringLiteral(", ")), logOld, rowIds.join(QStringLiteral(", ")));
}

void createTables(sqlite::Database &db)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS search_lists (id INTEGER PRIMARY KEY, ids BLOB);"
                              "CREATE TABLE IF NOT EXISTS search_log (source INTEGER NOT NULL, row INTEGER NOT NULL,"
                              " indexed INTEGER NOT NULL, gone INTEGER NOT NULL DEFAULT 0, v0, v1, v2,"
                              " UNIQUE (source, row));"
                              "CREATE INDEX IF NOT EXISTS search_log_present ON search_log (gone, source, row);"));
    for (const Source *source : kSources)
        db.execute(triggersOf(*source));
    db.execute(guards());
}

qint64 schemaVersion(sqlite::Database &db)
{
    auto statement = db.prepare(QStringLiteral("PRAGMA schema_version"));
    return statement.step() ? statement.integer(0) : -1;
}

// Writes the version and the schema's number last, once the schema is as
// the index leaves it.
void markCurrent(sqlite::Database &db)
{
    Catalogue::setInfo(db, kVersionName, kVersion);
    Catalogue::setInfo(db, kSchemaName, QString::number(schemaVersion(db)));
}

// The connections that read a damaged list: their searches go to LIKE, and
// their next write marks the index for building anew.
QSet<quint64> &damagedConnections()
{
    static QSet<quint64> connections;
    return connections;
}

bool foundDamaged(sqlite::Database &db)
{
    return damagedConnections().contains(db.serial());
}

void markDamaged(sqlite::Database &db)
{
    damagedConnections().insert(db.serial());
}

qint64 scalar(sqlite::Database &db, const QString &sql)
{
    auto statement = db.prepare(sql);
    return statement.step() ? statement.integer(0) : 0;
}

// Raised inside this file when a stored list is not what the index wrote:
// the search then answers with LIKE and the index is built anew.
struct Damaged
{
};

Ids decoded(const QByteArray &list)
{
    Ids ids;
    if (!PostingList::decode(list, ids))
        throw Damaged();
    return ids;
}

// Reads the index's lists and confirms rows with LIKE, within one read of
// the file.
class Reader
{
public:
    explicit Reader(sqlite::Database &db)
        : m_db(db)
        , m_list(db.prepare(QStringLiteral("SELECT ids FROM search_lists WHERE id = ?")))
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

    bool has(quint64 key)
    {
        m_list.reset();
        m_list.bind(1, qint64(key));
        const bool found = m_list.step();
        m_list.reset();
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
};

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

// Lists being built: one builder for each list key, filled in row order.
using Builders = QHash<quint64, PostingList::Builder>;

void writeLists(sqlite::Database &db, Builders &builders)
{
    std::vector<quint64> keys;
    keys.reserve(std::size_t(builders.size()));
    for (auto it = builders.cbegin(); it != builders.cend(); ++it)
        keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    auto insert = db.prepare(QStringLiteral("INSERT OR REPLACE INTO search_lists (id, ids) VALUES (?, ?)"));
    for (const quint64 key : keys) {
        insert.reset();
        insert.bind(1, qint64(key));
        insert.bind(2, QVariant(PostingList::seal(key, builders[key].finish())));
        insert.step();
    }
    builders.clear();
}

int partOf(quint64 key, int parts)
{
    return int(((key * 0x9E3779B97F4A7C15ull) >> 32) % quint64(parts));
}

// Indexes one source: counts the rows each pair is found in, then fills the
// lists, a share of them per pass.
void buildSource(
    sqlite::Database &db, const Source &source, qint64 &done, qint64 total, const Progress &progress, const BuildSizes &sizes)
{
    const qint64 rowCount = scalar(db, QStringLiteral("SELECT count(*) FROM ") + quoted(source.table));
    const qint64 start = done;
    qint64 seen = 0;
    const auto report = [&](qint64 rowsDone) {
        if (progress && (++seen & 0xFFF) == 0)
            progress(start + rowsDone, total);
    };

    KeyCounter counter;
    qint64 ids = 0;
    {
        auto rows = db.prepare(rowsOf(source));
        std::vector<quint64> pairs;
        for (qint64 row = 0; rows.step(); ++row) {
            report(row);
            if (!inRange(rows.integer(0)))
                continue;
            pairs.clear();
            for (int slot = 0; slot < source.columnCount; ++slot) {
                const Value value = readValue(rows, slot + 1);
                appendPairs(place(source, slot), value, pairs);
                ids += qint64(value.chars.size()) + 1 + kLongestLength;
            }
            for (const quint64 pair : pairs)
                counter.add(pair);
        }
    }
    QSet<quint64> ownLists;
    counter.forEach([&](quint64 key, quint32 count) {
        if (count >= sizes.ownPairRows)
            ownLists.insert(key);
    });
    counter = KeyCounter();

    const auto ownList = [&](quint64 pair) { return ownLists.contains(pair); };
    const qint64 perPass = std::max<qint64>(1, sizes.idsPerPass);
    const int parts = int(std::max<qint64>(1, (ids + perPass - 1) / perPass));
    for (int part = 0; part < parts; ++part) {
        Builders builders;
        auto rows = db.prepare(rowsOf(source));
        for (qint64 row = 0; rows.step(); ++row) {
            report(rowCount + (qint64(part) * rowCount + row) / parts);
            const qint64 id = rows.integer(0);
            if (!inRange(id))
                continue;
            for (int slot = 0; slot < source.columnCount; ++slot) {
                for (const quint64 key : keysOf(place(source, slot), readValue(rows, slot + 1), ownList)) {
                    if (partOf(key, parts) == part)
                        builders[key].append(id);
                }
            }
        }
        rows.reset();
        writeLists(db, builders);
    }
    done = start + 2 * rowCount;
}

// Folds the logged rows of one source into the lists: each list loses the
// rows whose logged values it held and gains those whose present values
// belong to it.
void foldSource(sqlite::Database &db, const Source &source)
{
    Reader reader(db);
    QHash<quint64, bool> own;
    const auto ownList = [&](quint64 pair) {
        auto it = own.find(pair);
        if (it == own.end())
            it = own.insert(pair, reader.has(pair));
        return it.value();
    };

    QHash<quint64, std::pair<Ids, Ids>> changes; // key: rows to remove, rows to add
    Ids folded;
    Ids gone;
    auto log = db.prepare(
        QStringLiteral("SELECT row, indexed, v0, v1, v2 FROM search_log WHERE source = ? AND gone = 0 ORDER BY row"));
    log.bind(1, qint64(source.number));
    QString present = rowsOf(source);
    present.replace(QStringLiteral(" ORDER BY rowid"), QStringLiteral(" WHERE rowid = ?"));
    auto current = db.prepare(present);
    while (log.step()) {
        const qint64 row = log.integer(0);
        current.reset();
        current.bind(1, row);
        const bool exists = current.step();
        const bool indexed = log.integer(1) == 1;
        if (!exists && indexed && inRange(row)) {
            gone.push_back(row);
            continue;
        }
        folded.push_back(row);
        if (!inRange(row))
            continue;
        for (int slot = 0; slot < source.columnCount; ++slot) {
            const ColumnPlace &column = place(source, slot);
            std::vector<quint64> before;
            if (indexed)
                before = keysOf(column, readValue(log, 2 + slot), ownList);
            std::vector<quint64> after;
            if (exists)
                after = keysOf(column, readValue(current, 1 + slot), ownList);
            std::vector<quint64> removed;
            std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed));
            std::vector<quint64> added;
            std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
            for (const quint64 key : removed)
                changes[key].first.push_back(row);
            for (const quint64 key : added)
                changes[key].second.push_back(row);
        }
    }
    current.reset();
    log.reset();

    // A list left empty stays, empty: the index never deletes a list, so a
    // deleted one tells of another program (see guards()).
    auto write = db.prepare(QStringLiteral("INSERT OR REPLACE INTO search_lists (id, ids) VALUES (?, ?)"));
    const auto store = [&write](quint64 key, const Ids &rows) {
        write.reset();
        write.bind(1, qint64(key));
        write.bind(2, QVariant(PostingList::seal(key, PostingList::encode(rows))));
        write.step();
    };
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // The log is walked in row order, so both lists are sorted.
        store(it.key(),
            PostingList::sortedUnion(PostingList::difference(reader.ids(it.key()), it.value().first), it.value().second));
    }

    // The gone list gains the rows deleted now and loses those written again.
    store(goneKey(source), PostingList::sortedUnion(PostingList::difference(reader.ids(goneKey(source)), folded), gone));

    const auto eachRow = [&](const QString &sql, const Ids &rows) {
        auto statement = db.prepare(sql);
        for (const qint64 row : rows) {
            statement.reset();
            statement.bind(1, qint64(source.number));
            statement.bind(2, row);
            statement.step();
        }
    };
    eachRow(QStringLiteral("DELETE FROM search_log WHERE source = ? AND row = ?"), folded);
    eachRow(QStringLiteral("UPDATE search_log SET gone = 1 WHERE source = ? AND row = ?"), gone);
}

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

qint64 presentInLog(sqlite::Database &db)
{
    return scalar(db, QStringLiteral("SELECT count(*) FROM search_log WHERE gone = 0"));
}

// True when the log holds so many rows that indexing anew is the cheaper way.
bool logTooLong(sqlite::Database &db)
{
    if (presentInLog(db) > kRebuildLimit)
        return true;
    const qint64 gone = scalar(db, QStringLiteral("SELECT count(*) FROM search_log WHERE gone = 1"));
    return gone > kRebuildLimit && gone * 8 > scalar(db, QStringLiteral("SELECT count(*) FROM shici"));
}

} // namespace

void create(sqlite::Database &db)
{
    createTables(db);
    markCurrent(db);
}

bool isCurrent(sqlite::Database &db)
{
    auto tables = db.prepare(
        QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('search_lists', 'search_log')"));
    if (!tables.step() || tables.integer(0) != 2 || Catalogue::info(db, kVersionName) != kVersion || foundDamaged(db)
        || Catalogue::info(db, kSchemaName) != QString::number(schemaVersion(db)))
        return false;
    auto triggers = db.prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'trigger'"));
    QStringList present;
    while (triggers.step())
        present << triggers.text(0);
    const QStringList &required = triggerNames();
    return std::all_of(required.begin(), required.end(), [&](const QString &name) { return present.contains(name); });
}

bool canIndex(sqlite::Database &db)
{
    // The id column is the row id when it is the table's only key and no
    // separate index holds that key (as one would for a key that is not the
    // row id, or in a table without row ids).
    for (const Source *source : kSources) {
        auto columns = db.prepare(QStringLiteral("SELECT name, pk FROM pragma_table_info(?)"));
        columns.bind(1, QString::fromLatin1(source->table));
        bool idIsKey = false;
        int keys = 0;
        while (columns.step()) {
            if (columns.integer(1) > 0) {
                ++keys;
                idIsKey = columns.text(0).compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0;
            }
        }
        auto indexes = db.prepare(QStringLiteral("SELECT count(*) FROM pragma_index_list(?) WHERE origin = 'pk'"));
        indexes.bind(1, QString::fromLatin1(source->table));
        indexes.step();
        if (keys != 1 || !idIsKey || indexes.integer(0) != 0)
            return false;
    }
    return true;
}

QString formatVersion()
{
    return kVersion;
}

void build(sqlite::Database &db, const Progress &progress, const BuildSizes &sizes)
{
    sqlite::WriteBlock block(db);
    // Tables and triggers anew, as this version makes them.
    drop(db);
    createTables(db);
    qint64 total = 0;
    for (const Source *source : kSources)
        total += 2 * scalar(db, QStringLiteral("SELECT count(*) FROM ") + quoted(source->table));
    qint64 done = 0;
    if (progress)
        progress(done, total);
    for (const Source *source : kSources)
        buildSource(db, *source, done, total, progress, sizes);
    markCurrent(db);
    block.commit();
    damagedConnections().remove(db.serial());
    if (progress)
        progress(total, total);
}

void drop(sqlite::Database &db)
{
    sqlite::WriteBlock block(db);
    for (const QString &trigger : triggerNames())
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger);
    db.execute(QStringLiteral("DROP TABLE IF EXISTS search_lists; DROP TABLE IF EXISTS search_log;"));
    Catalogue::setInfo(db, kVersionName, QString());
    block.commit();
}

void prepare(sqlite::Database &db, const Progress &progress)
{
    if (db.isReadOnly())
        return;
    if (!isCurrent(db)) {
        if (canIndex(db))
            build(db, progress);
    } else if (logTooLong(db)) {
        build(db, progress);
    } else {
        maintain(db);
    }
}

void maintain(sqlite::Database &db)
{
    if (db.isReadOnly())
        return;
    if (foundDamaged(db) && Catalogue::info(db, kVersionName) == kVersion) {
        Catalogue::setInfo(db, kVersionName, kDamaged);
        return;
    }
    if (!isCurrent(db))
        return;
    const qint64 logged = presentInLog(db);
    if (logged <= kLogLimit)
        return;
    if (logged > kRebuildLimit) {
        build(db);
        return;
    }
    try {
        sqlite::WriteBlock block(db);
        for (const Source *source : kSources)
            foldSource(db, *source);
        block.commit();
    } catch (const Damaged &) {
        // The fold is undone; the index is built anew at the next opening.
        markDamaged(db);
        Catalogue::setInfo(db, kVersionName, kDamaged);
    }
}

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
