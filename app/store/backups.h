#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace sqlite {
class Database;
}

// The catalogue's daily copies, in the folder "backups" beside it: before
// the first write of a day the store copies the whole file there, under the
// catalogue's own name with the day put in ("Update-2026-12-17.DLL"). The
// last kKept days stay. A restore first copies the catalogue as it is under
// a name of its own ("Update-before-restore-2026-12-17-213005.DLL"), rotated
// apart from the daily ones, so that restoring never pushes a day out.
//
// A copy is written under a temporary name, synced, then renamed: a file
// with a final name is always whole. The copies are a safety net: one that
// cannot be made never stops the write, and is reported through the hook.
namespace Backups {

inline constexpr int kKept = 7;

// The local date the backups go by; tests set their own.
using Today = std::function<QDate()>;
void setToday(Today today);

// Told, at most once until the hook is installed again, that a day's copy
// could not be made: a message for the user, in Chinese.
using FailureHook = std::function<void(const QString &message)>;
void setFailureHook(FailureHook hook);

QString folderOf(const QString &catalogue);
QString dailyPath(const QString &catalogue, QDate day);

// Before a write on db: makes today's copy unless the folder holds one.
// Nothing for a read-only connection or one inside a transaction (the
// outer write made it). Raises nothing.
void beforeWrite(sqlite::Database &db);

// Copies db now under the before-restore name of this moment and returns
// its path; raises a DatabaseError when it cannot.
QString saveBeforeRestore(sqlite::Database &db);

// Where a file to restore is staged on its way into the catalogue: in the
// backups folder under a temporary name, which the next copy removes if a
// restore cut short left it.
QString stagingPath(const QString &catalogue);

struct Backup
{
    QString path;
    QDate day;
    bool beforeRestore = false;
    qint64 bytes = 0;
    std::optional<qint64> poems; // none for a file that does not read as a catalogue
};
// The copies of the catalogue, the newest first.
QList<Backup> list(const QString &catalogue);

// Why the file at path is no catalogue to restore from; empty when it is a
// whole one (quick check passed, the catalogue's tables there).
QString refusal(const QString &path);

} // namespace Backups
