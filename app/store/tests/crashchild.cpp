#include "store/catalogue.h"
#include "store/databaseerror.h"
#include "support/faultvfs.h"
#include "writepaths.h"

#include <cstdio>

// The program's writes for tst_crashes to kill: runs steps FROM to TO of the
// random sequence of writes SEED on CATALOGUE, printing the number of steps
// done before it starts and after each one, then waits to be killed. It
// links only the store, so it starts quickly.
//
// Usage: crashchild CATALOGUE SEED FROM TO
int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: crashchild CATALOGUE SEED FROM TO\n");
        return 2;
    }
    const auto say = [](int steps) {
        std::printf("%d\n", steps);
        std::fflush(stdout);
    };
    FaultVfs vfs;
    vfs.setSyncTime(WritePaths::kCrashSyncMicroseconds);
    try {
        CatalogueConnection = Catalogue::open(QString::fromLocal8Bit(argv[1]));
        const quint64 seed = QByteArray(argv[2]).toULongLong();
        const int from = QByteArray(argv[3]).toInt();
        const int to = QByteArray(argv[4]).toInt();
        say(from);
        for (int step = from; step < to; ++step) {
            WritePaths::runStep(seed, step);
            say(step + 1);
        }
        // Done: wait for the kill that may still come.
        std::getchar();
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "%d %s\n", error.number(), qPrintable(error.description()));
        return 2;
    }
    return 0;
}
