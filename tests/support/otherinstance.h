#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// Another copy of the program on the same catalogue, in a process of its
// own: the test executable started again with arguments that run() acts on.
// A test's main() calls run() first.
class OtherInstance
{
public:
    enum class Hold {
        // Holds the file's exclusive lock, as a transaction does while it
        // commits: nobody else can read it meanwhile.
        Exclusive,
        // Opens the catalogue as the program does and holds a write
        // transaction that adds an era: others read, and wait to write.
        Write,
    };

    OtherInstance() = default;
    ~OtherInstance();
    OtherInstance(const OtherInstance &) = delete;
    OtherInstance &operator=(const OtherInstance &) = delete;

    // Starts the other process and returns once it holds the lock; it lets
    // go after holdMs and ends, or holds on until killed when holdMs < 0.
    bool hold(const QString &catalogue, Hold kind, int holdMs);
    // Starts the other process, which opens the catalogue as the program
    // does and makes count writes through the store, one after another,
    // while this one goes on; returns once it has begun.
    bool write(const QString &catalogue, int count);

    // What the two copies of a race add, each under the same names.
    enum class Race { Era, Author, Poem };
    // Starts the other process for rounds rounds of a race: in each, once
    // told to go (go()), it adds the round's name unless it is there
    // already, as the dialogs do, and tells whether it added it (added()).
    bool race(const QString &catalogue, Race kind, int rounds);
    bool go();
    std::optional<bool> added();
    // The add of a race's round, in either process; true when it added.
    static bool addIfNew(Race kind, int round);

    // Waits for the process to end; true when it ended well. Its output,
    // for failure messages.
    bool finished();
    QString output() const { return m_output; }
    void kill();

    // The program's own writes, each a user's action, count times on
    // CatalogueConnection: an era, an author with a biography and a poem,
    // the poem edited and marked, another poem added and deleted; seven
    // writes each, all adding rows named after prefix. False when one found
    // no row to change; a failed write raises its DatabaseError.
    static bool userActions(const QString &prefix, int count);
    static constexpr int kWritesPerAction = 7;

    // In the other process: runs what the arguments ask and returns the
    // exit status; in the test itself, nothing.
    static std::optional<int> run(int argc, char **argv);

    // The era the write transaction adds, and the name the writes give the
    // rows they add.
    static const QString kEraName;
    static const QString kWriterName;

private:
    bool start(const QStringList &arguments);

    QProcess m_process;
    QString m_output;
};
