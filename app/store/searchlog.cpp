// The log: the triggers that record changed rows as they are written, and
// the fold that brings the lists up to date with it.

#include "store/catalogue.h"
#include "store/searchindexinternal.h"

#include <QHash>

namespace SearchIndex {

using namespace Internal;

namespace {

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

qint64 presentInLog(sqlite::Database &db)
{
    return scalar(db, QStringLiteral("SELECT count(*) FROM search_log WHERE gone = 0"));
}

} // namespace

namespace Internal {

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

bool logTooLong(sqlite::Database &db)
{
    if (presentInLog(db) > kRebuildLimit)
        return true;
    const qint64 gone = scalar(db, QStringLiteral("SELECT count(*) FROM search_log WHERE gone = 1"));
    return gone > kRebuildLimit && gone * 8 > scalar(db, QStringLiteral("SELECT count(*) FROM shici"));
}

} // namespace Internal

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

} // namespace SearchIndex
