#pragma once

#include "store/records.h"
#include "store/sqlite.h"

#include <QString>

#include <optional>

// What the catalogue keeps of its latest deletes, so that they can be undone,
// also after the program has ended: the rows of the poems and authors a
// delete took away, value for value and with their row ids, in tables of
// their own beside the ones they came from:
//   undo_deletes  one row per delete, in the order they were made: what it
//                 deleted (a poem, or an author with their poems), the id
//                 the command named, the poem's author, and the name to show
//   undo_zuozhe   the authors' rows it took away
//   undo_shici    the poems' rows it took away
//   undo_poem_tones  the tones the importer found for those poems (added
//                 to catalogues that kept deletes before tones were kept)
// The copies' columns have no type, so a value is kept exactly as it was
// stored (text stays text, a number a number). Only the last kKept deletes
// are kept; the delete that goes past them drops the oldest in its own
// transaction. A catalogue without these tables (an older one that was
// opened read-only) deletes as before and keeps nothing.
namespace DeleteHistory {

inline constexpr int kKept = 20;

enum class Kind { Poem, Author };
enum class Table { Authors, Poems };

// Adds the tables to a new or an older catalogue; changes nothing where
// they are. Run inside the caller's transaction.
void createTables(sqlite::Database &db);

// Run when a catalogue is opened: gives a writable catalogue that lacks the
// tables its tables, in one transaction, keeping a current search index
// current. Leaves a read-only catalogue as it is.
void prepare(sqlite::Database &db);

// True when the catalogue has the tables.
bool isKept(sqlite::Database &db);

// Records a new delete and drops the ones past the last kKept, inside the
// caller's write. Returns the delete's number for keep(), or 0 when the
// catalogue keeps nothing.
qint64 begin(sqlite::Database &db, Kind kind, CatalogueId id, CatalogueId authorId, const QString &name);

// Copies the rows of one delete as it takes them away, inside the caller's
// write. An author's delete copies thousands of poems, so the tables are
// looked for and the statements prepared once, not for every row.
class Keeper
{
public:
    // deletion as begin() returned it; 0 keeps nothing.
    Keeper(sqlite::Database &db, qint64 deletion);

    qint64 deletion() const { return m_deletion; }
    // Copies the row of that row id, about to be deleted, into the delete.
    void keep(Table table, qint64 rowId);
    // Copies the poem's tones, about to be dropped with it, into the delete;
    // nothing where the catalogue has no tones or keeps none.
    void keepTones(CatalogueId poemId);

private:
    qint64 m_deletion = 0;
    std::optional<sqlite::Statement> m_authors;
    std::optional<sqlite::Statement> m_poems;
    std::optional<sqlite::Statement> m_tones;
};

// The latest kept delete.
struct Entry
{
    qint64 deletion = 0;
    Kind kind = Kind::Poem;
    CatalogueId id = 0;
    CatalogueId authorId = 0;
    QString name;
};
std::optional<Entry> last(sqlite::Database &db);

// A kept row whose id (or row id) another row has taken since.
struct Taken
{
    Table table = Table::Poems;
    CatalogueId id = 0;
    QString name; // the kept poem's title or author's name
};
std::optional<Taken> taken(sqlite::Database &db, qint64 deletion);

// Puts the delete's rows back under their row ids and forgets the delete,
// inside the caller's write. Returns the poems put back, in row order.
QList<CatalogueId> restore(sqlite::Database &db, qint64 deletion);

} // namespace DeleteHistory
