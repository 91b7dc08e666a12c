#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over the sqlite3 C API. Every failure becomes a
// DatabaseError carrying SQLite's extended result code and message.
namespace sqlite {

class Statement;

// Text as UTF-8 for SQLite. UTF-8 cannot carry half of a surrogate pair, and
// QString::toUtf8 would write a "?" in its place, a character indistinguishable
// from one typed; a lone half becomes U+FFFD, the replacement character,
// instead. Everything else, NUL included, is kept as it is.
QByteArray toUtf8(const QString &text);

// What runs, again and again, while a statement waits for a lock another
// connection holds: the program keeps its windows painted from it. It must
// not use any connection; waitingForLock() is true while it runs.
void setLockWaitHook(std::function<void()> hook);
bool waitingForLock();

class Database
{
public:
    enum class Mode { ReadWrite, ReadWriteCreate, ReadOnly };

    // Opens an existing file; ReadWrite never creates one. lockWaitMs: how
    // long a statement waits for a lock another connection holds, set before
    // anything reads the file.
    Database(const QString &path, Mode mode, int lockWaitMs = 0);
    ~Database();

    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void execute(const QString &sql);
    Statement prepare(const QString &sql);
    // Whether the file holds every one of these tables: what a catalogue
    // keeps beside its own tables is missing from an older one.
    bool hasTables(const QStringList &names);

    qint64 lastInsertRowId() const;
    int changes() const;
    bool isReadOnly() const;
    QString path() const { return m_path; }

    sqlite3 *handle() const { return m_db; }
    // How long a statement waits for a lock another connection holds.
    int lockWaitMs() const { return m_lockWaitMs; }
    // Tells this connection from every other one the process opens, also
    // from a later one at the same address.
    quint64 serial() const { return m_serial; }
    // A number that changes whenever the file changes, by this connection or
    // another one. It reads the file's header to be current, and stays so
    // while a transaction is open.
    quint32 dataVersion();
    // True inside a transaction that has written, or is set to write.
    bool isWriting() const;
    // True inside any transaction, a read one included.
    bool inTransaction() const;
    [[noreturn]] void raise(int code) const;

    // Keeps companion alive for as long as the connection is open.
    void keepWhileOpen(std::shared_ptr<void> companion) { m_companion = std::move(companion); }

    // The longest file path, in bytes, the default file system layer takes
    // for a database, whose journal's name adds "-journal" to it.
    static int maxPathBytes();

private:
    friend class Statement;

    // Prepared statements kept for their next use, by their SQL: preparing
    // costs more than most of the program's queries take to run. A statement
    // may outlive its connection (a result-set slot emptied after the
    // connection has gone): it then finds no one to keep it and is finalized.
    using KeptStatements = QHash<QByteArray, sqlite3_stmt *>;
    sqlite3_stmt *take(const QByteArray &sql);
    static void keep(const std::weak_ptr<KeptStatements> &kept, const QByteArray &sql, sqlite3_stmt *statement);

    // SQLite's busy handler: waits in short sleeps, running the lock-wait
    // hook between them, until the lock is free or lockWaitMs has passed.
    static int busy(void *self, int count);

    sqlite3 *m_db = nullptr;
    int m_lockWaitMs = 0;
    std::chrono::steady_clock::time_point m_waitStart;
    quint64 m_serial = 0;
    QString m_path;
    std::shared_ptr<KeptStatements> m_kept = std::make_shared<KeptStatements>();
    std::shared_ptr<void> m_companion;
};

class Statement
{
public:
    Statement(Database &db, const QString &sql);
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    // Parameters are numbered from 1, as in SQL. A QByteArray binds as a blob.
    void bind(int index, const QVariant &value);
    void bind(int index, qint64 value);
    void bindAll(const QVariantList &values);

    // Steps once; true while a row is available.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // Column index for a name matched without regard to case, or -1.
    int columnIndex(const QString &name) const;
    bool isNull(int column) const;
    QVariant value(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    // SQLITE_NULL, SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT or SQLITE_BLOB.
    int type(int column) const;
    // The value as SQLite's UTF-8 text, NUL-terminated, valid until the next
    // step or reset: what LIKE reads.
    QByteArrayView utf8(int column) const;
    QByteArrayView blob(int column) const;

private:
    // Hands the statement back to its database for the next user.
    void release();

    Database *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    QByteArray m_sql;
    std::weak_ptr<Database::KeptStatements> m_kept;
};

// Copies every page of from into to with SQLite's online backup, in one
// step: to ends as a consistent image of from at one moment, and a copy cut
// short leaves to as it was (its journal rolls it back). Neither may be
// inside a transaction. Waits for a lock another connection holds as long
// as from's lock wait.
void copyDatabase(Database &from, Database &to);

// Runs a block of writes as one transaction; rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

protected:
    // The statements that begin, keep and undo the block.
    Transaction(Database &db, const char *begin, const char *keep, const char *undo);

private:
    Database &m_db;
    const char *m_keep;
    const char *m_undo;
    bool m_open = true;
};

// A savepoint: inside a transaction it nests, outside it begins one (a
// deferred one: a run of reads then sees one state of the file, and pays for
// the file lock once). Rolled back unless released.
class Savepoint : public Transaction
{
public:
    explicit Savepoint(Database &db);

    void release() { commit(); }
};

// A block of writes that takes the write lock before it reads anything:
// outside a transaction it begins an immediate one, so that a lock another
// connection holds is waited for (a transaction that has read and then
// wants to write is refused at once instead); inside one it nests as a
// savepoint. Rolled back unless committed.
class WriteBlock : public Transaction
{
public:
    explicit WriteBlock(Database &db);
};

} // namespace sqlite
