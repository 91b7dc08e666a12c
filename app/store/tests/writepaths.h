#pragma once

#include "store/records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sqlite {
class Database;
}

// What the crash and fault tests share: a small catalogue to start from, the
// program's writes made through CatalogueStore exactly as its dialogs and
// commands make them, and the checks of a catalogue after a write was cut
// short.
namespace WritePaths {

// The catalogue the tests start from:
//   唐: 李白 (biography): 静夜思, 将进酒 (a favourite), 蜀道难
//       杜甫 (no biography): 春望
//   宋: 苏轼 (biography): 水调歌头 (a favourite)
// and, deleted through the store and kept to be undone, as many deletes as
// are kept: 19 poems of 佚名, then 王维 with 相思 (a favourite) and 山居秋暝.
// Poem texts run to a few pages, so a row's write spans pages. With a full
// log, 无名氏 and their poems are written after the search index, so that
// the index's log stands at the length where the next logged write folds it
// in: that write then also rewrites the index's lists.
struct Base
{
    CatalogueId tang = 0, song = 0;
    CatalogueId libai = 0, dufu = 0, sushi = 0;
    CatalogueId jingyesi = 0, jiangjinjiu = 0, shudaonan = 0, chunwang = 0, shuidiao = 0;
    CatalogueId xiangsi = 0; // deleted with 王维
};
enum class Log { Short, Full };
Base build(const QString &path, Log log);

// How many rows the index's log holds for rows still present: at the limit
// (500) the next logged write folds the log into the lists.
qint64 loggedRows(sqlite::Database &db);

// One write of the program, on CatalogueConnection.
struct Path
{
    QString name;
    std::function<void()> run;
    bool searched = true; // changes what the search index covers
    // Run on the catalogue before run, not part of the write.
    std::function<void()> setUp = {};
    // After the write, failed or not, on the catalogue opened again: what is
    // wrong besides its rows, given the rows before the write; empty if
    // nothing.
    std::function<QString(const QStringList &rowsBefore)> check = {};
};
// Every write the program makes, each once, on the base catalogue: add poem,
// edit poem, delete poem, delete author, add author with biography, add era,
// mark and unmark a favourite, undo the last delete (王维's), the first
// write of a day with the day's backup before it (adding an era), and
// restoring a backup (a copy of the catalogue with 春望 marked a favourite;
// a restore whose copy of the catalogue as it was fails raises the error).
QList<Path> all(const Base &base);

// The catalogue a restore, in all() and in runStep, restores from: the file
// beside the catalogue with ".source" added to its name.
QString restoreSource(const QString &catalogue);

// How long a disk sync takes in the crash tests (FaultVfs::setSyncTime).
inline constexpr int kCrashSyncMicroseconds = 500;

// One step of a random sequence of the same writes (restoring
// restoreSource() among them), on CatalogueConnection:
// what it writes and where follows from seed and step and from what the
// catalogue holds, so the same step on the same catalogue writes the same.
// Returns what it did, for messages.
QString runStep(quint64 seed, int step);

// Closes CatalogueConnection and its result sets, as the program's end does.
void closeCatalogue();

// The catalogue's four tables, row by row in id order, every value shown
// (NULL apart from an empty text): two catalogues are the same when these
// are.
QStringList rows(sqlite::Database &db);
// The same rows with each value's storage class and its bytes, the row id
// first: two catalogues hold the same rows, byte for byte, when these are.
QStringList storedRows(sqlite::Database &db);
// Every table of the file the same way, the search index's and SQLite's own
// included: two files hold the same when these are.
QStringList everything(sqlite::Database &db);

// The daily backups of the catalogue on CatalogueConnection, each checked
// to be whole and to hold rowsBefore (by rows()): what is wrong with any,
// or empty.
QString checkBackups(const QStringList &rowsBefore);

// PRAGMA integrity_check: "ok", or what it found.
QString integrity(sqlite::Database &db);

// A search to try.
struct Probe
{
    SearchMode mode;
    QString text;
};
// The titles, names and pieces of text and notes of the rows in one list and
// not the other, each searched in its own mode: what a search must find, or
// no longer find, after the writes between them.
QList<Probe> probes(const QStringList &before, const QStringList &after);

// The searches on CatalogueConnection whose answer through the search index
// differs from the plain LIKE query's, or that raised; an index that is not
// current counts as a mismatch too. Empty when the index is in step with the
// tables.
QStringList searchMismatches(const QList<Probe> &probes);

} // namespace WritePaths
