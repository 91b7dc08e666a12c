#include "store/backups.h"
#include "store/catalogue.h"
#include "store/databaseerror.h"
#include "support/faultvfs.h"
#include "writepaths.h"

#include <QDir>

#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

// The program's writes for tst_crashes to kill. For each line
// "CATALOGUE FROM FRESH" it reads, it forks a worker that runs steps FROM to
// STEPS - 1 of the random sequence of writes SEED on CATALOGUE, after
// removing the catalogue's backups when FRESH is 1, so that its first write
// makes the day's backup first: the worker
// prints "pid" and its process id, then the number of steps done before it
// starts and after each one, then waits to be killed. When the worker has
// ended, it prints "end" and the worker's wait status. A fork of this small
// process costs far less than starting a program for each kill.
//
// Usage: crashchild SEED STEPS
namespace {

void say(const char *format, long value)
{
    std::printf(format, value);
    std::fflush(stdout);
}

[[noreturn]] void runWorker(const QString &catalogue, quint64 seed, int from, int steps, bool fresh)
{
    say("pid %ld\n", long(getpid()));
    if (fresh)
        QDir(Backups::folderOf(catalogue)).removeRecursively();
    FaultVfs vfs;
    vfs.setSyncTime(WritePaths::kCrashSyncMicroseconds);
    try {
        CatalogueConnection = Catalogue::open(catalogue);
        say("%ld\n", from);
        for (int step = from; step < steps; ++step) {
            WritePaths::runStep(seed, step);
            say("%ld\n", step + 1);
        }
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%d %s\n", error.number(), qPrintable(error.description()));
        std::fflush(stderr);
        _exit(2);
    }
    for (;;)
        pause();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: crashchild SEED STEPS\n");
        return 2;
    }
    const quint64 seed = QByteArray(argv[1]).toULongLong();
    const int steps = QByteArray(argv[2]).toInt();
    char line[4096];
    while (std::fgets(line, sizeof line, stdin)) {
        const QByteArray command = QByteArray(line).trimmed();
        const qsizetype last = command.lastIndexOf(' ');
        const qsizetype space = command.lastIndexOf(' ', last - 1);
        const QString catalogue = QString::fromLocal8Bit(command.left(space));
        const int from = command.mid(space + 1, last - space - 1).toInt();
        const bool fresh = command.mid(last + 1) == "1";
        const pid_t worker = fork();
        if (worker == 0)
            runWorker(catalogue, seed, from, steps, fresh);
        int status = 0;
        waitpid(worker, &status, 0);
        say("end %ld\n", status);
    }
    return 0;
}
