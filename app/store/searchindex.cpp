// The index as a whole: created, dropped, checked current (version, schema,
// triggers, damaged lists), and prepared when a catalogue is opened.

#include "store/catalogue.h"
#include "store/searchindexinternal.h"

namespace SearchIndex {

using namespace Internal;

namespace Internal {

QString rowsOf(const Source &source)
{
    QString sql = QStringLiteral("SELECT rowid");
    for (int i = 0; i < source.columnCount; ++i)
        sql += QStringLiteral(", ") + quoted(source.columns.at(std::size_t(i)));
    return sql + QStringLiteral(" FROM ") + quoted(source.table) + QStringLiteral(" ORDER BY rowid");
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

Ids decoded(const QByteArray &list)
{
    Ids ids;
    if (!PostingList::decode(list, ids))
        throw Damaged();
    return ids;
}

} // namespace Internal

void create(sqlite::Database &db)
{
    createTables(db);
    markCurrent(db);
}

bool isCurrent(sqlite::Database &db)
{
    if (!db.hasTables({QStringLiteral("search_lists"), QStringLiteral("search_log")})
        || Catalogue::info(db, kVersionName) != kVersion || foundDamaged(db)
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

void drop(sqlite::Database &db)
{
    sqlite::WriteBlock block(db);
    for (const QString &trigger : triggerNames())
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger);
    db.execute(QStringLiteral("DROP TABLE IF EXISTS search_lists; DROP TABLE IF EXISTS search_log;"));
    Catalogue::setInfo(db, kVersionName, QString());
    block.commit();
}

void keepCurrentInCopy(sqlite::Database &copy, bool wasCurrent, sqlite::Database *target)
{
    if (!wasCurrent || copy.isReadOnly())
        return;
    Catalogue::setInfo(copy, kSchemaName, QString::number(target ? schemaVersion(*target) + 1 : schemaVersion(copy)));
}

void tablesAdded(sqlite::Database &db)
{
    markCurrent(db);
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

} // namespace SearchIndex
