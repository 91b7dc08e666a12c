/*
 * Copies rows into undo tables before they are deleted and puts them back on request. A delete
 * starts with begin(), whose number marks all its copies; a Keeper made with that number then
 * copies each row while it still exists. An undo takes the number from last(), asks taken()
 * whether the places are still free, and calls restore(), which also removes the copies. Apart
 * from prepare(), the functions start no transaction, so the caller's must span the whole
 * sequence.
 */
#include "store/deletehistory.h"

#include "store/addedtables.h"
#include "store/poemtones.h"

namespace DeleteHistory {

namespace {

// Stored in undo_deletes.kind. last() reads whatever is not the author word as a poem, so changing
// that word would turn author deletes already kept into poem deletes.
const QString kPoemKind = QStringLiteral("poem");
const QString kAuthorKind = QStringLiteral("author");

// The columns copied, as the tables and their copies both spell them.
struct Copied
{
    const char *table;
    const char *copy;
    // Serves as both the target and the source list of each copying INSERT, so the two cannot fall
    // out of step. A column left out here would not come back with an undo.
    const char *columns;
};
constexpr Copied kAuthors {"zuozhe", "undo_zuozhe", "\"id\", \"zz\", \"niandaiid\""};
constexpr Copied kPoems {"shici", "undo_shici", "\"id\", \"zzid\", \"Title\", \"Text\", \"js\", \"fav\""};

const Copied &copied(Table table)
{
    return table == Table::Authors ? kAuthors : kPoems;
}

QString latin1(const char *text)
{
    return QString::fromLatin1(text);
}

// Tested apart from isKept(), as a catalogue can keep deletes without this table; poems are then
// kept and restored without their tones.
bool keepsTones(sqlite::Database &db)
{
    return db.hasTables({QStringLiteral("undo_poem_tones")});
}

} // namespace

void createTables(sqlite::Database &db)
{
    // AUTOINCREMENT never gives a number out twice, even after an undo has removed the highest
    // one, so a higher id is always a later delete. The row column holds the row id separately
    // because id need not be equal to it.
    db.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS undo_deletes (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL,"
        " item INTEGER NOT NULL, author INTEGER NOT NULL, name TEXT);"
        "CREATE TABLE IF NOT EXISTS undo_zuozhe (deletion INTEGER NOT NULL, row INTEGER NOT NULL, id, zz, niandaiid);"
        "CREATE TABLE IF NOT EXISTS undo_shici (deletion INTEGER NOT NULL, row INTEGER NOT NULL, id, zzid, Title, Text, js, fav);"
        "CREATE INDEX IF NOT EXISTS undo_zuozhe_deletion ON undo_zuozhe (deletion);"
        "CREATE INDEX IF NOT EXISTS undo_shici_deletion ON undo_shici (deletion);"
        "CREATE TABLE IF NOT EXISTS undo_poem_tones (deletion INTEGER NOT NULL, poem INTEGER NOT NULL, tones TEXT NOT NULL);"
        "CREATE INDEX IF NOT EXISTS undo_poem_tones_deletion ON undo_poem_tones (deletion);"));
}

bool isKept(sqlite::Database &db)
{
    return db.hasTables({QStringLiteral("undo_deletes"), QStringLiteral("undo_zuozhe"), QStringLiteral("undo_shici")});
}

void prepare(sqlite::Database &db)
{
    // Both tests are needed: a catalogue with only the three older tables still has to gain the
    // one for tones, and IF NOT EXISTS leaves the others untouched.
    AddedTables::prepare(
        db, [&db] { return isKept(db) && keepsTones(db); }, [&db] { createTables(db); });
}

qint64 begin(sqlite::Database &db, Kind kind, CatalogueId id, CatalogueId authorId, const QString &name)
{
    // 0 is free to mean that nothing is kept, because the generated numbers start at 1.
    if (!isKept(db))
        return 0;
    auto add = db.prepare(QStringLiteral("INSERT INTO undo_deletes (kind, item, author, name) VALUES (?, ?, ?, ?)"));
    add.bind(1, kind == Kind::Author ? kAuthorKind : kPoemKind);
    add.bind(2, id);
    add.bind(3, authorId);
    add.bind(4, name);
    add.step();
    const qint64 deletion = db.lastInsertRowId();
    // The rows of the deletes past the last kKept first, then the deletes.
    const QString older = QStringLiteral("(SELECT id FROM undo_deletes ORDER BY id DESC LIMIT -1 OFFSET %1)").arg(kKept);
    // SQLite takes OFFSET only after a LIMIT, and -1 means no limit. With deletes 1 to 21 and
    // kKept at 20, the subquery skips 21 down to 2 and yields 1. It reads undo_deletes, so that
    // table is trimmed last; trimmed first, it would name no old deletes and their copied rows
    // would stay behind.
    for (const Copied *table : {&kAuthors, &kPoems})
        db.execute(QStringLiteral("DELETE FROM %1 WHERE deletion IN %2").arg(latin1(table->copy), older));
    if (keepsTones(db))
        db.execute(QStringLiteral("DELETE FROM undo_poem_tones WHERE deletion IN ") + older);
    db.execute(QStringLiteral("DELETE FROM undo_deletes WHERE id IN ") + older);
    return deletion;
}

Keeper::Keeper(sqlite::Database &db, qint64 deletion)
    : m_deletion(deletion)
{
    // The statements stay empty, and keep() and keepTones() then do nothing.
    if (deletion == 0)
        return;
    // Table and column names cannot be bound as parameters, so they are put into the text. The row
    // goes from table to table inside SQLite, which keeps NULLs and the stored types as they are.
    const auto copying = [&db](const Copied &copy) {
        return db.prepare(QStringLiteral("INSERT INTO %1 (deletion, row, %3) SELECT ?, rowid, %3 FROM %2 WHERE rowid = ?")
                              .arg(latin1(copy.copy), latin1(copy.table), latin1(copy.columns)));
    };
    m_authors.emplace(copying(kAuthors));
    m_poems.emplace(copying(kPoems));
    // Both tables are named in the statement, and preparing it would fail if either were absent.
    if (keepsTones(db) && PoemTones::isKept(db))
        m_tones.emplace(db.prepare(QStringLiteral(
            "INSERT INTO undo_poem_tones (deletion, poem, tones) SELECT ?, poem, tones FROM poem_tones WHERE poem = ?")));
}

namespace {

// Works for all three statements because each takes the delete's number first and the row's key
// second. The key is a row id for authors and poems but the poem's id for tones. A key that
// matches no row copies nothing and raises no error.
void copyInto(sqlite::Statement &statement, qint64 deletion, qint64 id)
{
    statement.reset();
    statement.bind(1, deletion);
    statement.bind(2, id);
    statement.step();
}

} // namespace

void Keeper::keep(Table table, qint64 rowId)
{
    // The constructor fills both statements whenever the number is not 0, so this test also covers
    // the dereference.
    if (m_deletion != 0)
        copyInto(*(table == Table::Authors ? m_authors : m_poems), m_deletion, rowId);
}

void Keeper::keepTones(CatalogueId poemId)
{
    if (m_tones)
        copyInto(*m_tones, m_deletion, poemId);
}

std::optional<Entry> last(sqlite::Database &db)
{
    if (!isKept(db))
        return std::nullopt;
    auto latest = db.prepare(QStringLiteral("SELECT id, kind, item, author, name FROM undo_deletes ORDER BY id DESC LIMIT 1"));
    if (!latest.step())
        return std::nullopt;
    return Entry {latest.integer(0), latest.text(1) == kAuthorKind ? Kind::Author : Kind::Poem, latest.integer(2),
        latest.integer(3), latest.text(4)};
}

// Looks through the authors and then the poems and reports only the first clash, by lowest row id.
// An empty result means restore() can insert every row. A kept poem with row id 12 and id 40
// clashes with a present row that has either of the two.
std::optional<Taken> taken(sqlite::Database &db, qint64 deletion)
{
    for (const Table table : {Table::Authors, Table::Poems}) {
        const Copied &copy = copied(table);
        const QString name = latin1(table == Table::Authors ? "zz" : "Title");
        // Under its row id or its id: the row ids give the rows their order,
        // the ids name them.
        auto clash = db.prepare(QStringLiteral("SELECT u.id, u.\"%3\" FROM %1 u WHERE u.deletion = ? AND"
                                               " (EXISTS (SELECT 1 FROM %2 t WHERE t.rowid = u.row)"
                                               " OR EXISTS (SELECT 1 FROM %2 t WHERE t.id = u.id)) ORDER BY u.row LIMIT 1")
                                    .arg(latin1(copy.copy), latin1(copy.table), name));
        clash.bind(1, deletion);
        // A kept row whose title or name is NULL is reported with an empty name.
        if (clash.step())
            return Taken {table, clash.integer(0), clash.isNull(1) ? QString() : clash.text(1)};
    }
    return std::nullopt;
}

// Call it only after taken() has found no clash: the rows go back with a plain INSERT, which fails
// on a row id in use.
QList<CatalogueId> restore(sqlite::Database &db, qint64 deletion)
{
    QList<CatalogueId> poems;
    // The ids are read from the copies first, since the loop below removes them.
    auto restored = db.prepare(QStringLiteral("SELECT id FROM undo_shici WHERE deletion = ? ORDER BY row"));
    restored.bind(1, deletion);
    while (restored.step())
        poems.append(restored.integer(0));
    for (const Copied *copy : {&kAuthors, &kPoems}) {
        // Row id and id together: where the id is the row id they are the
        // same value, and in another program's table the row id keeps the
        // row's place in the order rows are listed in.
        auto back = db.prepare(QStringLiteral("INSERT INTO %2 (rowid, %3) SELECT row, %3 FROM %1 WHERE deletion = ? ORDER BY row")
                                   .arg(latin1(copy->copy), latin1(copy->table), latin1(copy->columns)));
        back.bind(1, deletion);
        // One step runs the whole INSERT, however many rows the delete took away.
        back.step();
        auto forget = db.prepare(QStringLiteral("DELETE FROM %1 WHERE deletion = ?").arg(latin1(copy->copy)));
        forget.bind(1, deletion);
        forget.step();
    }
    if (keepsTones(db)) {
        // The texts are back as they were, so their tones hold again.
        if (PoemTones::isKept(db)) {
            auto back = db.prepare(QStringLiteral(
                "INSERT OR REPLACE INTO poem_tones (poem, tones) SELECT poem, tones FROM undo_poem_tones WHERE deletion = ?"));
            back.bind(1, deletion);
            back.step();
        }
        // The kept tones go even when the catalogue has no tones table to return them to, so none
        // outlive their delete.
        auto forget = db.prepare(QStringLiteral("DELETE FROM undo_poem_tones WHERE deletion = ?"));
        forget.bind(1, deletion);
        forget.step();
    }
    // With this entry gone, last() returns the delete before it, so repeated undos work backwards:
    // after 21 comes 20.
    auto forget = db.prepare(QStringLiteral("DELETE FROM undo_deletes WHERE id = ?"));
    forget.bind(1, deletion);
    forget.step();
    return poems;
}

} // namespace DeleteHistory
