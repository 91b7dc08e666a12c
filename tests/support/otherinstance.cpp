/*
 * Runs the test executable a second time as a rival process and talks to it over its standard
 * streams. The parent's hold, write and race go through start, which passes a flag, an operation,
 * the catalogue path and a number; run in the child picks the operation from them. The child says
 * ready once it has its lock or connection, and start waits for that line. In a race the parent
 * then sends a go line for each round and reads back 1 or 0. Last, finished collects the remaining
 * output and checks the exit status.
 */
#include "support/otherinstance.h"

#include "store/catalogue.h"
#include "store/cataloguestore.h"
#include "store/databaseerror.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

const char kFlag[] = "--other-instance";
const QByteArray kReady = "ready\n";

void say(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    // Output to a pipe is held in a buffer; without the flush the parent would wait for a line
    // that hasn't left this process.
    std::fflush(stdout);
}

void pause(int holdMs)
{
    // A negative time never returns, so the caller's commit is not reached and the lock lasts
    // until the process is killed.
    if (holdMs < 0) {
        for (;;)
            QThread::sleep(60);
    }
    QThread::msleep(unsigned(holdMs));
}

int holdExclusive(const QString &path, int holdMs)
{
    sqlite::Database db(path, sqlite::Database::Mode::ReadWrite);
    // EXCLUSIVE takes the lock at once rather than at the first write, so it is already held when
    // ready is said.
    db.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    say(kReady);
    pause(holdMs);
    db.execute(QStringLiteral("COMMIT"));
    return 0;
}

int holdWrite(const QString &path, int holdMs)
{
    CatalogueConnection = Catalogue::open(path);
    auto transaction = Catalogue::beginTransaction(*CatalogueConnection);
    // The era is added before ready is said, so the parent goes on only when there is an
    // uncommitted write.
    CatalogueStore::addEra(OtherInstance::kEraName);
    say(kReady);
    pause(holdMs);
    transaction->commit();
    CatalogueConnection.reset();
    return 0;
}

int writeMany(const QString &path, int count)
{
    CatalogueConnection = Catalogue::open(path);
    say(kReady);
    const bool done = OtherInstance::userActions(OtherInstance::kWriterName, count);
    CatalogueConnection.reset();
    // Status 4 means that a change found no row; run uses 2 for a database error and 3 for an
    // unknown operation.
    return done ? 0 : 4;
}

int raceRounds(const QString &path, OtherInstance::Race kind, int rounds)
{
    CatalogueConnection = Catalogue::open(path);
    say(kReady);
    char line[16];
    // fgets blocks until the parent's next go line, which keeps the rounds in step; a closed input
    // ends the race early.
    for (int round = 0; round < rounds && std::fgets(line, sizeof line, stdin); ++round)
        say(OtherInstance::addIfNew(kind, round) ? "1\n" : "0\n");
    CatalogueConnection.reset();
    return 0;
}

} // namespace

const QString OtherInstance::kEraName = QStringLiteral("另一个");
const QString OtherInstance::kWriterName = QStringLiteral("乙");

bool OtherInstance::userActions(const QString &prefix, int count)
{
    bool done = true;
    for (int i = 0; i < count; ++i) {
        const QString name = prefix + QString::number(i);
        const CatalogueId era = CatalogueStore::addEra(name);
        const CatalogueId author = CatalogueStore::addAuthor(era, name, name);
        const CatalogueId poem = CatalogueStore::addPoem(author, name, name, name);
        // The call stands before && done, so each write still runs after an earlier one has
        // returned false and the number of writes stays the same.
        done = CatalogueStore::updatePoem(poem, name, name + name, name) && done;
        done = CatalogueStore::setFavourite(poem, true) && done;
        done = CatalogueStore::deletePoem(CatalogueStore::addPoem(author, name + QStringLiteral("删"), name, name)) && done;
    }
    return done;
}

bool OtherInstance::addIfNew(Race kind, int round)
{
    // Both processes derive the same name from the round, 争3 for round 3, so they compete for one
    // row.
    const QString name = QStringLiteral("争") + QString::number(round);
    switch (kind) {
    case Race::Era:
        return CatalogueStore::addEraIfNew(name).has_value();
    case Race::Author:
        // Needs at least one era in the catalogue, as the poem case needs at least one author;
        // constFirst must not be called on an empty list.
        return CatalogueStore::addAuthorIfNew(CatalogueStore::eras().constFirst().id, name, name).has_value();
    case Race::Poem:
        return CatalogueStore::addPoemIfNew(CatalogueStore::authors().constFirst().id, name, name, name).has_value();
    }
    return false;
}

bool OtherInstance::race(const QString &catalogue, Race kind, int rounds)
{
    // The kind travels as its enum number: Author goes out as race-1, and run turns the digits
    // after the dash back into a Race.
    return start({QStringLiteral("race-%1").arg(int(kind)), catalogue, QString::number(rounds)});
}

bool OtherInstance::go()
{
    return m_process.write("go\n") == 3 && m_process.waitForBytesWritten(30000);
}

std::optional<bool> OtherInstance::added()
{
    // Data may arrive in pieces, so this waits until a whole line is there. No value means 30
    // seconds passed without data, the process ended, or the line was something else, such as an
    // error message.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(30000))
            return std::nullopt;
    }
    const QByteArray line = m_process.readLine();
    m_output += QString::fromUtf8(line);
    if (line != "1\n" && line != "0\n")
        return std::nullopt;
    return line == "1\n";
}

OtherInstance::~OtherInstance()
{
    kill();
}

bool OtherInstance::start(const QStringList &arguments)
{
    // Error output is merged in so that it reaches m_output too; it also means that any line
    // printed ahead of ready makes start return false.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QCoreApplication::applicationFilePath(), QStringList {QString::fromLatin1(kFlag)} + arguments);
    if (!m_process.waitForStarted())
        return false;
    // Its first line once it holds what it was asked to.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(30000))
            return false;
    }
    const QByteArray line = m_process.readLine();
    m_output += QString::fromUtf8(line);
    return line == kReady;
}

bool OtherInstance::hold(const QString &catalogue, Hold kind, int holdMs)
{
    return start(
        {kind == Hold::Exclusive ? QStringLiteral("exclusive") : QStringLiteral("write"), catalogue, QString::number(holdMs)});
}

bool OtherInstance::write(const QString &catalogue, int count)
{
    return start({QStringLiteral("writes"), catalogue, QString::number(count)});
}

bool OtherInstance::finished()
{
    const bool ended = m_process.waitForFinished(60000);
    // Read after the wait, so that it includes what the process printed just before it ended.
    m_output += QString::fromUtf8(m_process.readAll());
    return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void OtherInstance::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

std::optional<int> OtherInstance::run(int argc, char **argv)
{
    // Anything but the flag with exactly three arguments is an ordinary test run, and the caller's
    // main goes on.
    if (argc != 5 || qstrcmp(argv[1], kFlag) != 0)
        return std::nullopt;
    const QByteArray what = argv[2];
    const QString path = QString::fromLocal8Bit(argv[3]);
    const int number = QByteArray(argv[4]).toInt();
    try {
        if (what == "exclusive")
            return holdExclusive(path, number);
        if (what == "write")
            return holdWrite(path, number);
        if (what == "writes")
            return writeMany(path, number);
        if (what.startsWith("race-"))
            return raceRounds(path, OtherInstance::Race(what.mid(5).toInt()), number);
    } catch (const DatabaseError &error) {
        // The message goes to the parent through the same pipe, where it ends up in output().
        say(QStringLiteral("error %1: %2\n").arg(error.number()).arg(error.description()).toUtf8());
        return 2;
    }
    return 3;
}
