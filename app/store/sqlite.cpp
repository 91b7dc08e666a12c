/*
 * Wraps SQLite's C interface in objects that free what they hold and raise failures as
 * DatabaseError. A Database opens a connection and lends out compiled statements; a Statement
 * takes one when built and gives it back when destroyed or assigned over, so that the same SQL
 * need not be compiled again. A Transaction begins when built and is undone when destroyed, unless
 * commit() succeeded; Savepoint and WriteBlock only give it other SQL. While a connection waits
 * for a lock, its busy handler calls a hook shared by all connections.
 */
#include "store/sqlite.h"

#include "store/databaseerror.h"

#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <utility>

namespace sqlite {

namespace {

[[noreturn]] void raiseFor(sqlite3 *db, int code)
{
    // With a handle, number and message are those of its latest failed call and the code passed in
    // is not used. Raise before calling anything else on that handle.
    const int number = db ? sqlite3_extended_errcode(db) : code;
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    throw DatabaseError(number, message, QStringLiteral("SQLite"));
}

std::function<void()> &lockWaitHook()
{
    // Built at the first call, so it is ready whatever order static objects are initialised in.
    static std::function<void()> hook;
    return hook;
}

// True only while the hook runs, not during the sleeps between its calls.
bool g_waitingForLock = false;

// How long one sleep of a lock wait lasts: short enough for the hook to keep
// a window painted.
constexpr int kLockWaitSliceMs = 20;

} // namespace

void setLockWaitHook(std::function<void()> hook)
{
    lockWaitHook() = std::move(hook);
}

bool waitingForLock()
{
    return g_waitingForLock;
}

// SQLite calls this each time it meets a lock. Returning 0 gives up, and the statement fails as
// busy; 1 makes it try again.
int Database::busy(void *self, int count)
{
    auto *db = static_cast<Database *>(self);
    const auto now = std::chrono::steady_clock::now();
    // A count of 0 marks a new wait, so the time is measured afresh for each one.
    if (count == 0)
        db->m_waitStart = now;
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - db->m_waitStart).count();
    if (waited >= db->m_lockWaitMs)
        return 0;
    // Not again from within the hook: it may not use a connection.
    if (lockWaitHook() && !g_waitingForLock) {
        g_waitingForLock = true;
        // Nothing may unwind through SQLite's own frames; the hook only
        // paints, and the program's guard has reported anything it raised.
        try {
            lockWaitHook()();
        } catch (...) {
        }
        g_waitingForLock = false;
    }
    // The last sleep is cut to the time left: with a limit of 50 ms and 45 gone, it lasts 5. The
    // check above ensures that at least 1 ms is left.
    sqlite3_sleep(int(std::min<qint64>(kLockWaitSliceMs, db->m_lockWaitMs - waited)));
    return 1;
}

QByteArray toUtf8(const QString &text)
{
    // True for half of a surrogate pair without its other half, which has no valid UTF-8 form.
    const auto lone = [&text](qsizetype i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate())
            return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
        return c.isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate());
    };
    qsizetype i = 0;
    while (i < text.size() && !lone(i))
        ++i;
    if (i == text.size())
        return text.toUtf8();
    QString whole = text;
    // The test reads the unchanged text, so a replacement never alters how its neighbours are
    // judged. Of high, high, low, the first becomes U+FFFD and the other two stay a pair.
    for (; i < whole.size(); ++i) {
        if (lone(i))
            whole[i] = QChar::ReplacementCharacter;
    }
    return whole.toUtf8();
}

Database::Database(const QString &path, Mode mode, int lockWaitMs)
    : m_path(path)
{
    static std::atomic<quint64> opened {0};
    // Numbers start at 1 and differ even when one Database is built at the address of an earlier
    // one.
    m_serial = ++opened;
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // The handle carries the message even when opening failed.
        const int number = m_db ? sqlite3_extended_errcode(m_db) : rc;
        const QString message = (m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc)))
            + QStringLiteral(": ") + path;
        // The message is copied before this, since it belongs to the handle. The destructor does
        // not run for a constructor that throws, so the handle must be closed here.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError(number, message, QStringLiteral("SQLite"));
    }
    // Before any statement: the first one already reads the file, and a lock
    // held by another connection would fail it at once.
    m_lockWaitMs = lockWaitMs;
    // SQLite keeps this pointer, so the object must stay at its address while the connection is
    // open.
    sqlite3_busy_handler(m_db, &Database::busy, this);
    sqlite3_extended_result_codes(m_db, 1);
}

int Database::maxPathBytes()
{
    static constexpr int kJournalSuffix = 8; // "-journal"
    const sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    // SQLite needs room for the journal's name beside the database: a limit of 512 bytes leaves
    // 504 for the path. Without a default file system layer the answer is 0.
    return vfs ? vfs->mxPathname - kJournalSuffix : 0;
}

quint32 Database::dataVersion()
{
    // Reading the schema cookie makes SQLite compare the file's change
    // counter with the one it last saw, which is what moves the version on
    // for another connection's writes.
    auto header = prepare(QStringLiteral("PRAGMA schema_version"));
    header.step();
    header.reset();
    unsigned int version = 0;
    const int rc = sqlite3_file_control(m_db, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    if (rc != SQLITE_OK)
        raise(rc);
    return version;
}

bool Database::isWriting() const
{
    // A transaction that has only read gives false here, though inTransaction() gives true.
    return sqlite3_txn_state(m_db, "main") == SQLITE_TXN_WRITE;
}

bool Database::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

void copyDatabase(Database &from, Database &to)
{
    const auto finish = [](sqlite3_backup *backup) { sqlite3_backup_finish(backup); };
    // The guard finishes the backup if anything below throws. A null backup is not passed to it,
    // and its error is on the destination's handle.
    std::unique_ptr<sqlite3_backup, decltype(finish)> backup(
        sqlite3_backup_init(to.handle(), "main", from.handle(), "main"), finish);
    if (!backup)
        raiseFor(to.handle(), SQLITE_ERROR);
    // The backup asks no busy handler of the source: a lock another
    // connection holds is waited for here, in the same short sleeps.
    const auto start = std::chrono::steady_clock::now();
    int rc = SQLITE_OK;
    // -1 asks for all pages in one step, so success is SQLITE_DONE. When the time runs out, the
    // loop ends with the lock's code still in rc, and that is raised below.
    while ((rc = sqlite3_backup_step(backup.get(), -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= std::chrono::milliseconds(from.lockWaitMs()))
            break;
        sqlite3_sleep(kLockWaitSliceMs);
    }
    // Finishing reports the step's error on the destination's handle.
    sqlite3_backup *done = backup.release();
    // Finished by hand because the result is needed; the guard gave the backup up first, or it
    // would be finished twice.
    const int finished = sqlite3_backup_finish(done);
    if (rc != SQLITE_DONE)
        raiseFor(to.handle(), finished != SQLITE_OK ? finished : rc);
}

Database::~Database()
{
    for (sqlite3_stmt *statement : std::as_const(*m_kept))
        sqlite3_finalize(statement);
    // A Statement may outlive its Database: this form of close keeps the connection alive inside
    // SQLite until the last statement is finalized.
    sqlite3_close_v2(m_db);
}

sqlite3_stmt *Database::take(const QByteArray &sql)
{
    // The statement leaves the store while in use, so two live Statements with the same SQL never
    // share one; the second is compiled anew.
    if (sqlite3_stmt *kept = m_kept->take(sql))
        return kept;
    sqlite3_stmt *statement = nullptr;
    // Only the first statement in the text is compiled and the rest is ignored. SQL with several
    // statements must go through execute().
    const int rc = sqlite3_prepare_v3(m_db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        raise(rc);
    }
    return statement;
}

void Database::keep(const std::weak_ptr<KeptStatements> &kept, const QByteArray &sql, sqlite3_stmt *statement)
{
    // Enough for every query the program makes; the statements built for one
    // search (a table and column in their text) come and go beyond it.
    constexpr qsizetype kKeptStatements = 96;
    const std::shared_ptr<KeptStatements> statements = kept.lock();
    // The store may have gone with its Database. If two Statements had the same SQL, the first
    // given back is kept and the second finalized.
    if (!statements || statements->size() >= kKeptStatements || statements->contains(sql)) {
        sqlite3_finalize(statement);
        return;
    }
    // The reset ends any unfinished read, so a stored statement holds no lock; clearing the
    // bindings frees their values.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    statements->insert(sql, statement);
}

void Database::execute(const QString &sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The message can go unread, since raise() takes it from the connection.
    sqlite3_free(error);
    if (rc != SQLITE_OK)
        raise(rc);
}

Statement Database::prepare(const QString &sql)
{
    return Statement(*this, sql);
}

qint64 Database::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

int Database::changes() const
{
    return sqlite3_changes(m_db);
}

bool Database::hasTables(const QStringList &names)
{
    // One mark for each name; the names themselves are bound.
    const QStringList marks(names.size(), QStringLiteral("?"));
    Statement found
        = prepare(QStringLiteral("SELECT count(DISTINCT name) FROM sqlite_schema WHERE type = 'table' AND name IN (%1)")
                      .arg(marks.join(QLatin1Char(','))));
    for (qsizetype i = 0; i < names.size(); ++i)
        found.bind(int(i) + 1, names.at(i));
    // A name listed twice makes this false, as 1 table found is not 2 names. An empty list gives
    // true. Names must match in case.
    return found.step() && found.integer(0) == names.size();
}

bool Database::isReadOnly() const
{
    return sqlite3_db_readonly(m_db, "main") == 1;
}

void Database::raise(int code) const
{
    raiseFor(m_db, code);
}

Statement::Statement(Database &db, const QString &sql)
    : m_db(&db)
    , m_sql(sql.toUtf8())
    , m_kept(db.m_kept)
{
    m_stmt = db.take(m_sql);
}

Statement::~Statement()
{
    release();
}

void Statement::release()
{
    // The pointer is emptied as it is handed over, so a second release, or destroying a moved-from
    // Statement, does nothing.
    if (m_stmt)
        Database::keep(m_kept, m_sql, std::exchange(m_stmt, nullptr));
}

Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db)
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_sql(std::move(other.m_sql))
    , m_kept(std::move(other.m_kept))
{
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    // Assigning to itself would otherwise give the statement away before taking it over.
    if (this != &other) {
        release();
        m_db = other.m_db;
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_sql = std::move(other.m_sql);
        m_kept = std::move(other.m_kept);
    }
    return *this;
}

void Statement::bind(int index, const QVariant &value)
{
    int rc = SQLITE_OK;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Bool:
            // An unsigned 64-bit number is not among these types and would be bound as text, so it
            // must be cast to qint64 first.
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone when this block ends.
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray utf8 = toUtf8(value.toString());
            rc = sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        m_db->raise(rc);
}

void Statement::bind(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        m_db->raise(rc);
}

void Statement::bindAll(const QVariantList &values)
{
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    m_db->raise(rc);
}

void Statement::reset()
{
    // The result is not looked at: it repeats the error of the last step, which step() has raised.
    sqlite3_reset(m_stmt);
    // A parameter not bound again is then NULL, not the value of the run before.
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

int Statement::columnIndex(const QString &name) const
{
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        // The first column that matches wins when several bear the name.
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_stmt, column);
    default:
        // Blobs come out as text too; blob() gives their bytes.
        return text(column);
    }
}

QString Statement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // Asked after the text, because fetching it may convert the value and so change its size. NULL
    // gives an empty string.
    const int size = sqlite3_column_bytes(m_stmt, column);
    return QString::fromUtf8(data, size);
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

int Statement::type(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

QByteArrayView Statement::utf8(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // The view points into SQLite's memory and is good only until the next step or reset, so copy
    // what must last longer.
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

QByteArrayView Statement::blob(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    // An empty blob looks the same as NULL here; isNull() tells them apart.
    return data ? QByteArrayView(data, sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

Transaction::Transaction(Database &db)
    : Transaction(db, "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK")
{
}

Transaction::Transaction(Database &db, const char *begin, const char *keep, const char *undo)
    : m_db(db)
    , m_keep(keep)
    , m_undo(undo)
{
    // If this throws, the destructor does not run, so nothing is undone that never began.
    m_db.prepare(QString::fromLatin1(begin)).step();
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            // Run by execute(), since the SQL for undoing may hold two statements.
            m_db.execute(QString::fromLatin1(m_undo));
        } catch (const DatabaseError &) {
            // A failed statement may already have ended the transaction.
        }
    }
}

void Transaction::commit()
{
    m_db.prepare(QString::fromLatin1(m_keep)).step();
    // Reached only when the commit succeeded; after a failure the destructor still rolls back.
    m_open = false;
}

Savepoint::Savepoint(Database &db)
    : Transaction(db, "SAVEPOINT ymx", "RELEASE ymx", "ROLLBACK TO ymx; RELEASE ymx")
{
}

namespace {

bool inTransaction(Database &db)
{
    return sqlite3_get_autocommit(db.handle()) == 0;
}

} // namespace

WriteBlock::WriteBlock(Database &db)
    : Transaction(db, inTransaction(db) ? "SAVEPOINT ymx_write" : "BEGIN IMMEDIATE",
        inTransaction(db) ? "RELEASE ymx_write" : "COMMIT",
        inTransaction(db) ? "ROLLBACK TO ymx_write; RELEASE ymx_write" : "ROLLBACK")
{
}

} // namespace sqlite
