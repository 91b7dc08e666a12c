#pragma once

#include "store/recordset.h"
#include "store/sqlite.h"

#include <QString>

#include <chrono>
#include <memory>

// The catalogue store: the one connection, the three result-set slots and the
// catalogue of every query the program runs. This is the only code that
// speaks SQL.

// The file name of the catalogue in the program's folder.
inline constexpr char16_t kCatalogueFileName[] = u"Update.DLL";

// The connection opened at start-up and kept until the program ends.
extern std::unique_ptr<sqlite::Database> CatalogueConnection;

// Module-level result sets that queries run into. A query run while another
// result set is being walked uses another slot.
extern std::unique_ptr<Recordset> SharedRecordset;
extern std::unique_ptr<Recordset> PoemRecordset;
extern std::unique_ptr<Recordset> BiographyRecordset;

// Opens a result set for a query of the catalogue below.
std::unique_ptr<Recordset> OpenRecordset(sqlite::Database &connection, const Query &query);

namespace Catalogue {

inline constexpr int kSchemaVersion = 1;

// How long a statement waits for a lock that another connection (another
// copy of the program, the importer) holds before it fails: the catalogue
// connection's command time-out.
inline constexpr std::chrono::milliseconds kLockWait {30000};

// The wait that connections opened from now on use; tests shorten it.
std::chrono::milliseconds lockWait();
void setLockWait(std::chrono::milliseconds wait);

// Opens an existing catalogue for reading and writing. Creates nothing: a
// missing file, a file that is not a database, or a database without the four
// tables raises a DatabaseError before anything is written; so does a path
// longer than SQLite takes. A file or folder marked read-only (no write
// permission for its owner, group or others, or none for this user) opens
// read-only: it can be read and searched, and a write raises a DatabaseError.
// The file is marked as open (CatalogueLock) while the connection lives.
std::unique_ptr<sqlite::Database> open(const QString &path);

// Makes the file at path safe to replace by another one moved to its name.
// A writer killed in mid-write leaves its journal (or write-ahead log)
// beside the file, and SQLite, finding it beside the replacement, would
// roll it into that file and ruin it. So the old file is opened first,
// which rolls such a journal back into it (or takes its log in), and is then
// locked exclusively, so that no one begins a new journal before the
// replacement is in place; the returned connection holds that lock until it
// goes. Null when there is no journal beside the file; the journal of a
// file that is gone is removed. A DatabaseError when a journal stays: then
// nothing may replace the file.
std::unique_ptr<sqlite::Database> settleBeforeReplacing(const QString &path);

// Creates a new, empty catalogue; the file must not exist yet.
std::unique_ptr<sqlite::Database> create(const QString &path);

// Creates the four tables, their indexes and the search index in an empty
// database.
void createSchema(sqlite::Database &db);

// Throws unless the database holds the four tables with their columns.
void verifySchema(sqlite::Database &db);

// Begins a transaction on the catalogue for writes that belong together.
std::unique_ptr<sqlite::Transaction> beginTransaction(sqlite::Database &db);

// Facts about the catalogue kept beside its tables, by name; empty when not
// recorded (an older file, or one written by another program).
QString info(sqlite::Database &db, const QString &name);
void setInfo(sqlite::Database &db, const QString &name, const QString &value);

// The characters the catalogue's texts are written in, as its importer
// recorded them.
enum class Script { Unknown, Simplified, Original };
Script script(sqlite::Database &db);
void setScript(sqlite::Database &db, Script script);

// True when the column's declared type makes SQLite convert a value compared
// with it to the column's own form (TEXT, INTEGER and the like): there an id
// given as a number and as text finds the same rows, and a plain comparison
// does what Query::Compare::SameId does. False for an untyped column, which
// compares values as they come.
bool convertsIds(sqlite::Database &db, const QString &table, const QString &column);

} // namespace Catalogue

// The query catalogue. Every query with a value compares one column with that
// value as a bound parameter; the search patterns are "%" + text + "%", and
// wildcards typed by the user keep their meaning.
namespace Queries {

Query allEras();
Query allAuthors();
Query authorPoems(const QString &authorId);
Query poem(const QString &poemId);
Query biography(const QString &authorId);
Query titleSearch(const QString &text);
Query textSearch(const QString &text);
Query authorSearch(const QString &text);
Query notesSearch(const QString &text);
Query favourites();
Query eraAuthors(const QString &eraId);
Query poemByTitle(const QString &title);
Query authorByName(const QString &name);
Query eraByName(const QString &name);
Query author(const QString &authorId);
Query poemsWithoutTitle();

// A catalogue id given as text, as the value a number column is compared with.
QVariant idValue(const QString &id);

} // namespace Queries
