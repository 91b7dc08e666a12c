/*
 * Keeps dated copies of a catalogue in a folder beside it. beforeWrite makes the first copy of a
 * day and lets the write go on even if copying fails, while saveBeforeRestore passes its failure
 * to the caller. Both use copyTo, which gives a copy its final name only once it is complete, then
 * prune, which counts the two kinds separately. File names are the only record: namePattern reads
 * back what dailyPath and saveBeforeRestore compose, so the three must change together.
 */
#include "store/backups.h"

#include "store/catalogue.h"
#include "store/databaseerror.h"
#include "store/searchindex.h"
#include "store/sqlite.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Backups {

namespace {

constexpr int kCantOpen = 14;
const QString kFolder = QStringLiteral("backups");
const QString kBeforeRestore = QStringLiteral("before-restore-");
// What a copy is written under until it is whole.
const QString kPartial = QStringLiteral(".partial");

Today &today()
{
    static Today day;
    return day;
}

// Shared by beforeWrite and report for the whole process; setFailureHook starts it afresh.
struct Reporting
{
    FailureHook hook;
    bool told = false;
    QDate failed; // the day whose copy failed; not tried again that day
};

Reporting &reporting()
{
    static Reporting state;
    return state;
}

QDate currentDay()
{
    // The first call fetches the stored function, the second runs it; with none set the real date
    // is used.
    return today() ? today()() : QDate::currentDate();
}

// The catalogue's name split where the date goes: "Update" and ".DLL".
struct NameParts
{
    QString base;
    QString suffix;
};

// Only the last suffix is split off: "a.b.DLL" gives "a.b" and ".DLL". A name without a suffix
// gets an empty one, not a lone dot.
NameParts partsOf(const QString &catalogue)
{
    const QFileInfo info(catalogue);
    const QString suffix = info.suffix();
    return {info.completeBaseName(), suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix};
}

// Capture 1 is the before-restore mark, 2 the date and 3 the time with its leading hyphen.
// "Update-2024-05-01.DLL" captures only the date. The name parts are escaped so that a dot in them
// matches just a dot.
QRegularExpression namePattern(const QString &catalogue)
{
    const NameParts parts = partsOf(catalogue);
    return QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(parts.base) + QStringLiteral("-(")
        + QRegularExpression::escape(kBeforeRestore) + QStringLiteral(")?(\\d{4}-\\d{2}-\\d{2})(-\\d{6})?")
        + QRegularExpression::escape(parts.suffix) + QLatin1Char('$'));
}

[[noreturn]] void fail(const QString &what, const QString &path)
{
    throw DatabaseError(kCantOpen, what + QStringLiteral(": ") + QDir::toNativeSeparators(path), QStringLiteral("SQLite"));
}

// Forces a file, or a folder's entries, to disk, and throws if it can't be opened or synced.
void syncFile(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        fail(QStringLiteral("cannot sync the backup (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))), path);
}

void removeFile(const QString &path)
{
    ::unlink(QFile::encodeName(path).constData());
}

// Removes what a copy cut short left: its partial file and that file's
// journal.
void removeLeftovers(const QString &folder)
{
    // The trailing wildcard takes in journals. The match covers the whole folder, so a file at
    // stagingPath goes as well: no copy may be made while a staged file is still needed.
    const QStringList left = QDir(folder).entryList({QLatin1Char('*') + kPartial + QLatin1Char('*')}, QDir::Files | QDir::System);
    for (const QString &name : left)
        removeFile(QDir(folder).filePath(name));
}

// Copies db to target, whole or not at all.
void copyTo(sqlite::Database &db, const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        fail(QStringLiteral("cannot make the backup folder"), folder);
    removeLeftovers(folder);
    const QString partial = target + kPartial;
    {
        // Whether the search index is current is asked of the source, then passed on to the copy.
        // The inner block closes the copy before it is synced and renamed.
        const bool current = SearchIndex::isCurrent(db);
        sqlite::Database copy(partial, sqlite::Database::Mode::ReadWriteCreate, db.lockWaitMs());
        sqlite::copyDatabase(db, copy);
        SearchIndex::keepCurrentInCopy(copy, current);
    }
    // The contents must reach the disk before the rename; otherwise a crash could leave the final
    // name on an incomplete file.
    syncFile(partial, false);
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        // The reason is read first because removing the partial file may change errno.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        removeFile(partial);
        fail(QStringLiteral("cannot name the backup (%1)").arg(why), target);
    }
    // The new name is an entry in the folder, so the folder is synced too.
    syncFile(folder, true);
}

// Keeps the newest kKept of one kind of copy; the older ones go.
void prune(const QString &catalogue, bool beforeRestore)
{
    const QRegularExpression pattern = namePattern(catalogue);
    const QDir folder(folderOf(catalogue));
    QStringList names;
    for (const QString &name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        // Capture 1 tells the kinds apart, so daily copies never push out those made before a
        // restore, nor the reverse.
        if (match.hasMatch() && match.hasCaptured(1) == beforeRestore)
            names << name;
    }
    // The date, and the time after it, sort as the names do.
    std::sort(names.begin(), names.end());
    // Names run oldest first: with kKept + 2 of them, indexes 0 and 1 are removed. With kKept or
    // fewer the loop does nothing.
    for (qsizetype i = 0; i + kKept < names.size(); ++i)
        removeFile(folder.filePath(names.at(i)));
}

// Tells the user once until a hook is set again. Without a hook nothing is marked as told.
void report(const QString &catalogue, const QString &why)
{
    Reporting &state = reporting();
    if (state.told || !state.hook)
        return;
    state.told = true;
    state.hook(QStringLiteral("今天的备份没有做成：无法在文件夹 %1 里保存诗词目录的备份（%2）。\n\n"
                              "这次修改已经照常保存，只是没有备份。请检查这个文件夹是否可以写入、磁盘是否已满。"
                              "本次运行中不再提示。")
                   .arg(QDir::toNativeSeparators(folderOf(catalogue)), why));
}

} // namespace

void setToday(Today day)
{
    today() = std::move(day);
}

void setFailureHook(FailureHook hook)
{
    reporting() = Reporting {std::move(hook), false, QDate()};
}

QString folderOf(const QString &catalogue)
{
    return QFileInfo(catalogue).absoluteDir().filePath(kFolder);
}

QString dailyPath(const QString &catalogue, QDate day)
{
    const NameParts parts = partsOf(catalogue);
    return QDir(folderOf(catalogue)).filePath(parts.base + QLatin1Char('-') + day.toString(Qt::ISODate) + parts.suffix);
}

// Must be called before the write's transaction begins, since inside one it makes no copy.
void beforeWrite(sqlite::Database &db)
{
    if (db.isReadOnly() || db.inTransaction())
        return;
    const QDate day = currentDay();
    const QString catalogue = db.path();
    const QString target = dailyPath(catalogue, day);
    // An existing file is enough to show the day's copy is done, because copyTo never leaves an
    // incomplete one under this name.
    if (reporting().failed == day || QFileInfo::exists(target))
        return;
    try {
        copyTo(db, target);
        prune(catalogue, false);
    } catch (const DatabaseError &error) {
        // Spares the later writes of this day another attempt; the next day is tried again.
        reporting().failed = day;
        report(catalogue, error.description());
    }
}

QString saveBeforeRestore(sqlite::Database &db)
{
    const QString catalogue = db.path();
    const NameParts parts = partsOf(catalogue);
    // The day comes from currentDay, so a day set through setToday applies here too, but the time
    // is the clock's.
    const QDateTime now(currentDay(), QTime::currentTime());
    const QString target = QDir(folderOf(catalogue))
                               .filePath(parts.base + QLatin1Char('-') + kBeforeRestore
                                   + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + parts.suffix);
    copyTo(db, target);
    prune(catalogue, true);
    return target;
}

// The name ends in the partial suffix, so namePattern doesn't match it: list won't show it and
// prune won't count it.
QString stagingPath(const QString &catalogue)
{
    const NameParts parts = partsOf(catalogue);
    return QDir(folderOf(catalogue)).filePath(parts.base + QStringLiteral("-restoring") + parts.suffix + kPartial);
}

QList<Backup> list(const QString &catalogue)
{
    const QRegularExpression pattern = namePattern(catalogue);
    const QDir folder(folderOf(catalogue));
    QList<std::pair<QString, Backup>> found; // by date and time
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        if (!match.hasMatch())
            continue;
        // The poem count stays empty unless the file opens, passes the schema check and can be
        // counted.
        Backup backup {file.absoluteFilePath(), QDate::fromString(match.captured(2), Qt::ISODate), match.hasCaptured(1),
            file.size(), std::nullopt};
        try {
            sqlite::Database db(backup.path, sqlite::Database::Mode::ReadOnly);
            Catalogue::verifySchema(db);
            auto count = db.prepare(QStringLiteral("SELECT count(*) FROM shici"));
            count.step();
            backup.poems = count.integer(0);
        } catch (const DatabaseError &) {
            // Listed all the same; restoring it is refused with the reason.
        }
        // A day's copy without a time sorts below those with one: "2024-05-01" is less than
        // "2024-05-01-093000", so in the newest-first list it follows them.
        found.append({match.captured(2) + match.captured(3), backup});
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<Backup> newestFirst;
    for (const auto &entry : std::as_const(found))
        newestFirst.append(entry.second);
    return newestFirst;
}

// Returns why the file can't be restored, or an empty string when it can. Database errors become
// part of the reason instead of reaching the caller.
QString refusal(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("这不是一个普通文件");
    try {
        sqlite::Database db(path, sqlite::Database::Mode::ReadOnly);
        auto check = db.prepare(QStringLiteral("PRAGMA quick_check"));
        QStringList problems;
        while (check.step())
            problems << check.text(0);
        // quick_check answers a single row "ok" for a sound file and otherwise a row per problem,
        // of which the first three are quoted.
        if (problems != QStringList {QStringLiteral("ok")})
            return QStringLiteral("文件已损坏：") + problems.mid(0, 3).join(QStringLiteral("；"));
        Catalogue::verifySchema(db);
    } catch (const DatabaseError &error) {
        return QStringLiteral("这不是吟墨轩的诗词目录文件（") + error.description() + QStringLiteral("）");
    }
    return QString();
}

} // namespace Backups
