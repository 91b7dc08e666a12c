#pragma once

#include "store/postinglist.h"
#include "store/sqlite.h"

#include <QString>

#include <functional>

// The search index: for each searched column, the rows that hold each
// character and each pair of neighbouring characters, so a search reads a
// few short lists instead of every value in the table.
//
// It lives in the catalogue beside the tables it covers:
//   search_lists  one row per list: the rows holding a character, a pair of
//                 characters (pairs found in few rows share a hashed list),
//                 a value that is NULL or not text, a text of at least so
//                 many characters; ids packed (PostingList)
//   search_log    rows changed since the lists were written, with the values
//                 the lists still hold for them
// Triggers on the poem and author tables write search_log in the same
// statement as the change, whoever makes it, so lists plus log always
// describe the catalogue as it is. A search takes the lists' answer for the
// rows not in the log and asks LIKE about the logged ones; maintain() folds a
// long log back into the lists.
//
// Any program may write the catalogue, so the index checks that it still
// stands: its triggers follow a change of row id under any of its names; a
// changed schema (a program that dropped the triggers and wrote rows without
// them) or a list updated or deleted by another program makes it not
// current; and each list is sealed with a checksum of its key, so bytes
// written over it are found when it is read. A search that finds a damaged
// list answers with LIKE, as do all later ones of that connection, whose
// next write marks the index to be built anew when the catalogue is next
// opened (prepare()).
//
// Why not SQLite's FTS5: its trigram tokenizer indexes runs of three
// characters, so it cannot find a text of one or two characters, and those
// are most of what readers of classical poems search for (a word like 明月 or
// a single character). Measured with SQLite 3.40: on a table holding
// 床前明月光, MATCH '前明月' finds the row, MATCH '月' and MATCH '明月' find
// nothing, and neither does LIKE '%明月%' on the FTS table itself.
//
// The code: searchkeys.cpp (the key scheme), searchbuild.cpp (counting pairs
// and the build), searchlog.cpp (the triggers and folding the log),
// searchquery.cpp (planning a search), searchindex.cpp (version, staleness
// and damage checks); searchindexinternal.h is shared by those files alone.
//
// A search returns exactly the rows, in the order, of
//   SELECT rowid FROM table WHERE column LIKE '%' || text || '%' ORDER BY rowid
// An answer read straight from the lists (a one-character search, a
// two-character one whose pair has its own list, a text of only "%" and up
// to eight "_", which matches the text values of at least as many characters
// as LIKE counts them) is exact by construction; every other candidate from
// the lists is confirmed by SQLite's own LIKE on that row, as is every value
// that is not text, and a search that would ask about too many rows is a
// plain LIKE scan.
namespace SearchIndex {

enum class Column { Title, Text, Notes, AuthorName };

// Rows done and rows in all, while the index is built.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Adds the index's tables and triggers to a catalogue whose tables are still
// empty; the index is then current.
void create(sqlite::Database &db);

// True when the catalogue carries a complete index of this version with its
// triggers, written under the schema as it is, and no damaged list was read
// through this connection, so search() may be used. Reads a few rows of the
// schema and of catalogue_info: cheap whatever the catalogue's size.
bool isCurrent(sqlite::Database &db);

// True when the tables allow an index: their ids are SQLite's row ids.
bool canIndex(sqlite::Database &db);

// The sizes that shape a build. The defaults are part of the index's format
// version; tests pass smaller ones so that a small catalogue takes the paths
// only the whole corpus takes otherwise.
struct BuildSizes
{
    // A pair found in at least this many rows has a list of its own; rarer
    // pairs share one of the column's hashed lists, whose rows LIKE confirms.
    // A search asks which pairs have their own list, so any value answers
    // alike.
    quint32 ownPairRows = 256;
    // The lists are built in as many passes over the rows as it takes to
    // hold about this many ids at a time: a whole corpus has tens of
    // millions. The lists come out the same however many passes it takes.
    qint64 idsPerPass = 20'000'000;
    // The threads that work through the rows' characters while the calling
    // thread reads them; 0 for one a core, up to four. The lists come out
    // the same whatever the count.
    int threads = 0;
    // The rows handed to a worker at a time; nor does this change the lists.
    int rowsPerBatch = 2048;
};

// The text the catalogue records with an index of this format. It changes
// whenever the lists would come out otherwise: their keys, hashes, sizes or
// encoding.
QString formatVersion();

// Writes the index anew from the tables, in one transaction.
void build(sqlite::Database &db, const Progress &progress = {}, const BuildSizes &sizes = {});

// Removes the index, its log and its triggers: the catalogue as a version
// without it wrote it. A bulk load runs without them and builds at the end.
void drop(sqlite::Database &db);

// Run when a catalogue is opened: builds the index where it is missing or
// stale (reporting progress), else folds a long log into the lists. Leaves a
// read-only catalogue, or one whose tables cannot be indexed, as it is.
void prepare(sqlite::Database &db, const Progress &progress = {});

// SQLite's backup moves the schema number of the file it copies into on by
// one, which would leave the index there out of date. Run on copy just
// after a catalogue whose index was current (wasCurrent) was copied into
// it: keeps the index current there; with target, for the copy's own
// coming copy over target, whose schema number it will then carry.
void keepCurrentInCopy(sqlite::Database &copy, bool wasCurrent, sqlite::Database *target = nullptr);

// Records that tables the index does not cover were added to the schema,
// so that an index that was current stays current. Call in the transaction
// that added them, and only where the index was current before.
void tablesAdded(sqlite::Database &db);

// Folds the log into the lists once it has grown past a few hundred rows;
// otherwise does nothing. Runs in the caller's transaction, if any.
void maintain(sqlite::Database &db);

// The ids of the rows whose column matches LIKE '%' + text + '%', ascending.
// The index must be current.
PostingList::Ids search(sqlite::Database &db, Column column, const QString &text);

// The ids of the poems whose title is NULL, ascending.
PostingList::Ids poemsWithoutTitle(sqlite::Database &db);

} // namespace SearchIndex
