#include "store/catalogue.h"

#include "store/cataloguelock.h"
#include "store/databaseerror.h"
#include "store/deletehistory.h"
#include "store/poemforms.h"
#include "store/searchindex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

std::unique_ptr<sqlite::Database> CatalogueConnection;
std::unique_ptr<Recordset> SharedRecordset;
std::unique_ptr<Recordset> PoemRecordset;
std::unique_ptr<Recordset> BiographyRecordset;

std::unique_ptr<Recordset> OpenRecordset(sqlite::Database &connection, const Query &query)
{
    return std::make_unique<Recordset>(connection, query);
}

namespace Catalogue {

namespace {

struct TableColumns
{
    const char *table;
    QStringList columns;
};

const QList<TableColumns> &requiredTables()
{
    static const QList<TableColumns> tables = {
        {"niandai", {QStringLiteral("id"), QStringLiteral("niandai")}},
        {"zuozhe", {QStringLiteral("id"), QStringLiteral("zz"), QStringLiteral("niandaiid")}},
        {"xiaozhuan", {QStringLiteral("zzid"), QStringLiteral("Text")}},
        {"shici",
            {QStringLiteral("id"), QStringLiteral("zzid"), QStringLiteral("Title"), QStringLiteral("Text"), QStringLiteral("js"),
                QStringLiteral("fav")}},
    };
    return tables;
}

std::chrono::milliseconds g_lockWait = kLockWait;

constexpr int kReadOnly = 8;
constexpr int kCantOpen = 14;

int lockWaitMs()
{
    return int(g_lockWait.count());
}

void configure(sqlite::Database &db)
{
    // A write is on disk when its call returns. (The lock wait is set as
    // the connection opens.)
    db.execute(QStringLiteral("PRAGMA synchronous = FULL"));
}

// Writable for this user and not marked read-only for everyone: a file or
// folder its owner made read-only stays so even for root, who could write it.
bool writable(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status = {};
    return ::access(name.constData(), W_OK) == 0 && ::stat(name.constData(), &status) == 0
        && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

[[noreturn]] void cannotOpen(const QString &path, const QString &why = QString())
{
    throw DatabaseError(kCantOpen,
        QStringLiteral("unable to open database file: ") + path + (why.isEmpty() ? QString() : QStringLiteral("：") + why),
        QStringLiteral("SQLite"));
}

// Only a regular file is opened, found by stat alone: opening a FIFO would
// wait for a writer for ever, and a device is no catalogue. A link is
// followed; one that leads nowhere is still the catalogue meant, and is
// named as such rather than passed over.
void requireRegularFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat entry = {};
    if (::lstat(name.constData(), &entry) != 0)
        cannotOpen(path);
    struct stat target = {};
    if (::stat(name.constData(), &target) != 0) {
        const QString why = errno == ELOOP ? QStringLiteral("这个链接绕成了一个圈，找不到它所指的文件")
                                           : QStringLiteral("这个链接所指的文件 %1 不存在").arg(QFileInfo(path).symLinkTarget());
        cannotOpen(path, why);
    }
    if (!S_ISREG(target.st_mode)) {
        const QString kind = S_ISDIR(target.st_mode)             ? QStringLiteral("一个文件夹")
            : S_ISFIFO(target.st_mode)                           ? QStringLiteral("一个命名管道（FIFO）")
            : S_ISSOCK(target.st_mode)                           ? QStringLiteral("一个套接字")
            : S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode) ? QStringLiteral("一个设备")
                                                                 : QStringLiteral("一个特殊文件");
        cannotOpen(path, QStringLiteral("这是%1，不是诗词目录文件，没有打开它").arg(kind));
    }
}

// A catalogue in write-ahead-log mode needs files beside it that a
// read-only folder cannot hold; SQLite says only that it cannot open the
// file, or write it.
void explainWalInReadOnlyFolder(const DatabaseError &error, const QString &path, bool readOnly)
{
    const int primary = error.number() & 0xff;
    if (!readOnly || (primary != kCantOpen && primary != kReadOnly) || writable(QFileInfo(path).absolutePath()))
        return;
    QFile file(path);
    // Bytes 18 and 19 of the header: 2 for write-ahead-log mode.
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(20) : QByteArray();
    if (header.size() < 20 || header.at(18) != 2)
        return;
    throw DatabaseError(error.number(),
        error.description()
            + QStringLiteral("：这个目录文件是预写日志（WAL）模式的，必须在它所在的文件夹里建立辅助文件，而文件夹 %1 是只读的。"
                             "请让这个文件夹可以写入，或者把目录文件复制到可以写入的文件夹。")
                  .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
        error.source());
}

// SQLite refuses a longer path with a bare "unable to open database file".
void requireShortEnoughPath(const QString &path)
{
    const qsizetype bytes = QFile::encodeName(QFileInfo(path).canonicalFilePath()).size();
    const int most = sqlite::Database::maxPathBytes();
    if (bytes > most) {
        throw DatabaseError(kCantOpen,
            QStringLiteral("the catalogue's path is too long to open: %1 bytes, SQLite takes at most %2; move the program "
                           "to a folder with a shorter path: %3")
                .arg(bytes)
                .arg(most)
                .arg(path),
            QStringLiteral("SQLite"));
    }
}

// SQLite finds a file cut at a page's end by its header, which says how
// many pages there are; one cut within its last page it would read as far
// as it goes, and fail later, at some click.
void requireWholePages(sqlite::Database &db, const QString &path)
{
    // Read while no other connection can be writing the file.
    sqlite::Savepoint read(db);
    auto pageSize = db.prepare(QStringLiteral("PRAGMA page_size"));
    const qint64 page = pageSize.step() ? pageSize.integer(0) : 0;
    const qint64 bytes = QFileInfo(path).size();
    if (page > 0 && bytes % page != 0) {
        throw DatabaseError(11,
            QStringLiteral("database disk image is malformed: the file ends within a page (%1 bytes, pages of %2)")
                .arg(bytes)
                .arg(page),
            QStringLiteral("SQLite"));
    }
    read.release();
}

} // namespace

std::chrono::milliseconds lockWait()
{
    return g_lockWait;
}

void setLockWait(std::chrono::milliseconds wait)
{
    g_lockWait = wait;
}

std::unique_ptr<sqlite::Database> open(const QString &path)
{
    requireRegularFile(path);
    requireShortEnoughPath(path);
    std::shared_ptr<CatalogueLock> mark = CatalogueLock::shared(path, g_lockWait);
    // Without a writable folder no journal can be made, and so no write.
    const bool readOnly = !writable(path) || !writable(QFileInfo(path).absolutePath());
    auto db = std::make_unique<sqlite::Database>(
        path, readOnly ? sqlite::Database::Mode::ReadOnly : sqlite::Database::Mode::ReadWrite, lockWaitMs());
    db->keepWhileOpen(std::move(mark));
    try {
        configure(*db);
        verifySchema(*db);
        requireWholePages(*db, path);
    } catch (const DatabaseError &error) {
        explainWalInReadOnlyFolder(error, path, readOnly);
        throw;
    }
    return db;
}

std::unique_ptr<sqlite::Database> settleBeforeReplacing(const QString &path)
{
    const auto isThere = [](const QString &file) {
        struct stat entry = {};
        return ::lstat(QFile::encodeName(file).constData(), &entry) == 0;
    };
    const QString journal = path + QStringLiteral("-journal");
    const QString log = path + QStringLiteral("-wal");
    if (!isThere(journal) && !isThere(log))
        return nullptr;
    if (!isThere(path)) {
        // A journal whose file is gone restores nothing, and would be
        // rolled into the new file.
        for (const QString &left : QStringList {journal, log, path + QStringLiteral("-shm")}) {
            if (isThere(left) && !QFile::remove(left))
                throw DatabaseError(kCantOpen, QStringLiteral("cannot remove the journal of a file that is gone: ") + left,
                    QStringLiteral("SQLite"));
        }
        return nullptr;
    }
    auto db = std::make_unique<sqlite::Database>(path, sqlite::Database::Mode::ReadWrite, lockWaitMs());
    // Leaving write-ahead-log mode takes the log into the file and removes
    // it; it fails while another connection has the file open.
    db->execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
    // The lock is taken after a hot journal has been rolled back.
    db->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    if (isThere(log))
        throw DatabaseError(
            kCantOpen, QStringLiteral("the write-ahead log beside the file stays: ") + log, QStringLiteral("SQLite"));
    // What is left of a journal now is none that SQLite would roll back (one
    // emptied or zeroed when it was done with); it goes with the old file.
    if (isThere(journal) && !QFile::remove(journal))
        throw DatabaseError(kCantOpen, QStringLiteral("cannot remove the old journal: ") + journal, QStringLiteral("SQLite"));
    return db;
}

std::unique_ptr<sqlite::Database> create(const QString &path)
{
    if (QFileInfo::exists(path))
        throw DatabaseError(13, QStringLiteral("the catalogue exists already: ") + path, QStringLiteral("SQLite"));
    auto db = std::make_unique<sqlite::Database>(path, sqlite::Database::Mode::ReadWriteCreate, lockWaitMs());
    configure(*db);
    createSchema(*db);
    return db;
}

void createSchema(sqlite::Database &db)
{
    sqlite::Transaction transaction(db);
    // AUTOINCREMENT: a deleted row's id is never handed out again, so an id
    // remembered by a window can never come to name another row.
    db.execute(
        QStringLiteral("CREATE TABLE niandai (id INTEGER PRIMARY KEY AUTOINCREMENT, niandai TEXT);"
                       "CREATE TABLE zuozhe (id INTEGER PRIMARY KEY AUTOINCREMENT, zz TEXT, niandaiid TEXT);"
                       "CREATE TABLE xiaozhuan (zzid TEXT, Text TEXT);"
                       "CREATE TABLE shici (id INTEGER PRIMARY KEY AUTOINCREMENT, zzid TEXT, Title TEXT, Text TEXT, js TEXT,"
                       " fav TEXT DEFAULT '0');"
                       "CREATE INDEX niandai_niandai ON niandai (niandai);"
                       "CREATE INDEX zuozhe_zz ON zuozhe (zz);"
                       "CREATE INDEX zuozhe_niandaiid ON zuozhe (niandaiid);"
                       "CREATE INDEX xiaozhuan_zzid ON xiaozhuan (zzid);"
                       "CREATE INDEX shici_zzid ON shici (zzid);"
                       "CREATE INDEX shici_title ON shici (Title);"
                       "CREATE INDEX shici_fav ON shici (fav) WHERE fav = '1';"));
    DeleteHistory::createTables(db);
    db.execute(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    PoemForms::createTables(db);
    SearchIndex::create(db);
    PoemForms::markCurrent(db);
    transaction.commit();
}

void verifySchema(sqlite::Database &db)
{
    // Reading the schema also tells a file that is not a database at all.
    auto version = db.prepare(QStringLiteral("PRAGMA user_version"));
    version.step();
    if (version.integer(0) > kSchemaVersion)
        throw DatabaseError(1, QStringLiteral("the catalogue was written by a newer version (schema %1)").arg(version.integer(0)),
            QStringLiteral("SQLite"));

    for (const auto &required : requiredTables()) {
        const QString table = QString::fromLatin1(required.table);
        auto info = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        info.bind(1, table);
        QStringList present;
        while (info.step())
            present << info.text(0).toLower();
        if (present.isEmpty())
            throw DatabaseError(1, QStringLiteral("no such table: ") + table, QStringLiteral("SQLite"));
        for (const QString &column : required.columns) {
            if (!present.contains(column.toLower()))
                throw DatabaseError(
                    1, QStringLiteral("no such column: ") + table + QLatin1Char('.') + column, QStringLiteral("SQLite"));
        }
    }
}

std::unique_ptr<sqlite::Transaction> beginTransaction(sqlite::Database &db)
{
    return std::make_unique<sqlite::Transaction>(db);
}

namespace {

const QString kScriptName = QStringLiteral("script");
const QString kSimplified = QStringLiteral("simplified");
const QString kOriginal = QStringLiteral("original");

} // namespace

QString info(sqlite::Database &db, const QString &name)
{
    if (!db.hasTables({QStringLiteral("catalogue_info")}))
        return QString();
    auto value = db.prepare(QStringLiteral("SELECT value FROM catalogue_info WHERE name = ?"));
    value.bind(1, name);
    return value.step() ? value.text(0) : QString();
}

void setInfo(sqlite::Database &db, const QString &name, const QString &value)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS catalogue_info (name TEXT PRIMARY KEY, value TEXT)"));
    auto write = db.prepare(QStringLiteral("INSERT OR REPLACE INTO catalogue_info (name, value) VALUES (?, ?)"));
    write.bind(1, name);
    write.bind(2, value);
    write.step();
}

Script script(sqlite::Database &db)
{
    const QString value = info(db, kScriptName);
    return value == kSimplified ? Script::Simplified : value == kOriginal ? Script::Original : Script::Unknown;
}

void setScript(sqlite::Database &db, Script script)
{
    setInfo(db, kScriptName, script == Script::Simplified ? kSimplified : script == Script::Original ? kOriginal : QString());
}

bool convertsIds(sqlite::Database &db, const QString &table, const QString &column)
{
    auto columns = db.prepare(QStringLiteral("SELECT name, upper(type) FROM pragma_table_info(?)"));
    columns.bind(1, table);
    while (columns.step()) {
        if (columns.text(0).compare(column, Qt::CaseInsensitive) != 0)
            continue;
        // SQLite's rules for a column's affinity, in their order: only a type
        // that names none of INT, CHAR, CLOB, TEXT and is empty or names BLOB
        // leaves values unconverted.
        const QString type = columns.text(1);
        const auto names = [&](const char *word) { return type.contains(QLatin1String(word)); };
        if (names("INT") || names("CHAR") || names("CLOB") || names("TEXT"))
            return true;
        return !type.isEmpty() && !names("BLOB");
    }
    return false;
}

} // namespace Catalogue

namespace Queries {

namespace {

Query equals(const char *table, const char *column, const QVariant &value)
{
    return Query {QString::fromLatin1(table), QString::fromLatin1(column), Query::Compare::Equals, value, {}};
}

Query sameId(const char *table, const char *column, const QString &id)
{
    return Query {QString::fromLatin1(table), QString::fromLatin1(column), Query::Compare::SameId, idValue(id), {}};
}

Query contains(const char *table, const char *column, const QString &text)
{
    return Query {QString::fromLatin1(table), QString::fromLatin1(column), Query::Compare::Contains,
        QString(QLatin1Char('%') + text + QLatin1Char('%')), {}};
}

Query all(const char *table, const QString &fixedCondition = QString())
{
    return Query {QString::fromLatin1(table), {}, Query::Compare::None, {}, fixedCondition};
}

} // namespace

QVariant idValue(const QString &id)
{
    bool ok = false;
    const qlonglong number = id.trimmed().toLongLong(&ok);
    // Text that is no number matches no id and raises nothing.
    return ok ? QVariant(number) : QVariant(id);
}

Query allEras()
{
    return all("niandai");
}
Query allAuthors()
{
    return all("zuozhe");
}
Query authorPoems(const QString &authorId)
{
    return sameId("shici", "zzid", authorId);
}
Query poem(const QString &poemId)
{
    return sameId("shici", "id", poemId);
}
Query biography(const QString &authorId)
{
    return sameId("xiaozhuan", "zzid", authorId);
}
Query titleSearch(const QString &text)
{
    return contains("shici", "Title", text);
}
Query textSearch(const QString &text)
{
    return contains("shici", "Text", text);
}
Query authorSearch(const QString &text)
{
    return contains("zuozhe", "zz", text);
}
Query notesSearch(const QString &text)
{
    return contains("shici", "js", text);
}
Query favourites()
{
    return all("shici", QStringLiteral("fav = '1'"));
}
Query eraAuthors(const QString &eraId)
{
    return sameId("zuozhe", "niandaiid", eraId);
}
Query poemByTitle(const QString &title)
{
    return equals("shici", "Title", title);
}
Query authorByName(const QString &name)
{
    return equals("zuozhe", "zz", name);
}
Query eraByName(const QString &name)
{
    return equals("niandai", "niandai", name);
}
Query author(const QString &authorId)
{
    return sameId("zuozhe", "id", authorId);
}
Query poemsWithoutTitle()
{
    return all("shici", QStringLiteral("Title IS NULL"));
}

} // namespace Queries
