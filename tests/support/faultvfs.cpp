/*
 * Puts a thin layer between SQLite and the default VFS, so that a chosen file-changing call can be
 * made to fail. SQLite opens a file through shimOpen, which opens the real file behind it and
 * hands out methods that forward to it. Writes, truncates, syncs and deletes first pass through
 * countCall, which decides whether they fail. A single State holds the wrapped VFS, the armed
 * fault and the counters, and the FaultVfs object only sets and reads it. The real VFS must be
 * found before the shim's own table is built, because that table copies sizes from it.
 */
#include "support/faultvfs.h"

#include <cstring>
#include <sqlite3.h>
#include <stdexcept>
#include <thread>

namespace {

struct State
{
    sqlite3_vfs *real = nullptr; // the default VFS the shim wraps
    int n = 0;
    FaultVfs::Fault fault = FaultVfs::Fault::IoError;
    FaultVfs::Span span = FaultVfs::Span::Once;
    int calls = 0;
    int injected = 0;
    int syncMicroseconds = 0;
};

// Shared by the whole process, because SQLite calls the shim's functions as plain callbacks that
// carry no FaultVfs.
State state;

enum class Call { Write, Truncate, Sync, Delete };

// Counts one call that changes a file; the code it must fail with, or
// SQLITE_OK.
int countCall(Call call)
{
    // For a full disk the other calls are neither counted nor failed, so n means something
    // different for each fault. In the sequence write, sync, write, n = 2 hits the sync for
    // IoError but the second write for DiskFull.
    if (state.fault == FaultVfs::Fault::DiskFull && call != Call::Write)
        return SQLITE_OK;
    ++state.calls;
    // With n = 3, calls 1 and 2 succeed and call 3 fails; call 4 succeeds again for Once and fails
    // for FromThenOn. With n = 0 nothing fails, yet the calls are still counted.
    const bool fails
        = state.n > 0 && (state.calls == state.n || (state.span == FaultVfs::Span::FromThenOn && state.calls > state.n));
    if (!fails)
        return SQLITE_OK;
    int code = SQLITE_IOERR;
    switch (call) {
    case Call::Write:
        code = state.fault == FaultVfs::Fault::DiskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        break;
    case Call::Truncate:
        code = SQLITE_IOERR_TRUNCATE;
        break;
    case Call::Sync:
        code = SQLITE_IOERR_FSYNC;
        break;
    case Call::Delete:
        code = SQLITE_IOERR_DELETE;
        break;
    }
    // Only the first code is kept, so the failures that follow under FromThenOn, such as those of
    // a rollback, don't hide what started them.
    if (state.injected == 0)
        state.injected = code;
    return code;
}

// A file of the shim: its own methods in front of the real file, which
// lives in the same allocation just behind it.
struct ShimFile
{
    // Must stay the first member: SQLite holds a pointer to this base, and realOf casts it back to
    // the whole ShimFile.
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<ShimFile *>(file)->real;
}

int shimClose(sqlite3_file *file)
{
    return realOf(file)->pMethods->xClose(realOf(file));
}

int shimRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return realOf(file)->pMethods->xRead(realOf(file), buffer, amount, offset);
}

int shimWrite(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    // A call chosen to fail returns here and never reaches the real file, so a failed write leaves
    // no partial data behind.
    if (const int code = countCall(Call::Write))
        return code;
    return realOf(file)->pMethods->xWrite(realOf(file), buffer, amount, offset);
}

int shimTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    if (const int code = countCall(Call::Truncate))
        return code;
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}

int shimSync(sqlite3_file *, int)
{
    // An injected failure comes back at once, without the sync delay.
    if (const int code = countCall(Call::Sync))
        return code;
    // What was written is in the kernel's cache, which a killed process or a
    // file opened again in this one sees; only a power cut would need it on
    // the disk, and the tests run faster without waiting for that.
    if (state.syncMicroseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(state.syncMicroseconds));
    return SQLITE_OK;
}

int shimFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}

int shimLock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xLock(realOf(file), level);
}

int shimUnlock(sqlite3_file *file, int level)
{
    return realOf(file)->pMethods->xUnlock(realOf(file), level);
}

int shimCheckReservedLock(sqlite3_file *file, int *reserved)
{
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), reserved);
}

int shimFileControl(sqlite3_file *file, int op, void *arg)
{
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}

int shimSectorSize(sqlite3_file *file)
{
    return realOf(file)->pMethods->xSectorSize(realOf(file));
}

int shimDeviceCharacteristics(sqlite3_file *file)
{
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}

// The four shared-memory calls are passed on uncounted, so changes to a WAL index don't shift the
// numbering that failAt relies on.
int shimShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **address)
{
    return realOf(file)->pMethods->xShmMap(realOf(file), region, size, extend, address);
}

int shimShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}

void shimShmBarrier(sqlite3_file *file)
{
    realOf(file)->pMethods->xShmBarrier(realOf(file));
}

int shimShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}

int shimFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pointer)
{
    return realOf(file)->pMethods->xFetch(realOf(file), offset, amount, pointer);
}

int shimUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    return realOf(file)->pMethods->xUnfetch(realOf(file), offset, pointer);
}

// The shim's methods at each version SQLite's files come in; a file gets
// those of its real file's version, so SQLite never calls a method the real
// file lacks.
const sqlite3_io_methods &methodsFor(int version)
{
    static const sqlite3_io_methods v3 = {3, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock,
        shimUnlock, shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics, shimShmMap, shimShmLock,
        shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch};
    // Each older table is a copy of the next newer one with its version lowered and the methods
    // that version lacks cleared; a new shim method therefore needs adding in v3 and clearing
    // where it is too new.
    static const sqlite3_io_methods v2 = [] {
        sqlite3_io_methods m = v3;
        m.iVersion = 2;
        m.xFetch = nullptr;
        m.xUnfetch = nullptr;
        return m;
    }();
    static const sqlite3_io_methods v1 = [] {
        sqlite3_io_methods m = v2;
        m.iVersion = 1;
        m.xShmMap = nullptr;
        m.xShmLock = nullptr;
        m.xShmBarrier = nullptr;
        m.xShmUnmap = nullptr;
        return m;
    }();
    // Versions above 3 get the v3 table, the newest the shim knows, and anything below 2 gets v1.
    return version >= 3 ? v3 : version == 2 ? v2 : v1;
}

int shimOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *shim = reinterpret_cast<ShimFile *>(file);
    // SQLite allocates szOsFile bytes for each file; shimVfs asks for room for both structures, so
    // the real file starts right after the ShimFile.
    shim->real = reinterpret_cast<sqlite3_file *>(shim + 1);
    // Cleared first, so that an open which fails without giving the real file methods leaves the
    // shim without any as well.
    shim->base.pMethods = nullptr;
    // The real VFS gets its own pointer, not the shim's, since its functions may read their own
    // data through it.
    const int rc = state.real->xOpen(state.real, name, shim->real, flags, outFlags);
    // SQLite closes a file whose open failed only if it has methods.
    if (shim->real->pMethods)
        shim->base.pMethods = &methodsFor(shim->real->pMethods->iVersion);
    return rc;
}

int shimDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    // Counted before the real VFS looks for the file, so deleting a file that isn't there counts
    // too.
    if (const int code = countCall(Call::Delete))
        return code;
    return state.real->xDelete(state.real, name, syncDir);
}

int shimAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return state.real->xAccess(state.real, name, flags, result);
}

int shimFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return state.real->xFullPathname(state.real, name, size, out);
}

int shimRandomness(sqlite3_vfs *, int size, char *out)
{
    return state.real->xRandomness(state.real, size, out);
}

int shimSleep(sqlite3_vfs *, int microseconds)
{
    return state.real->xSleep(state.real, microseconds);
}

int shimCurrentTime(sqlite3_vfs *, double *now)
{
    return state.real->xCurrentTime(state.real, now);
}

int shimGetLastError(sqlite3_vfs *, int size, char *out)
{
    return state.real->xGetLastError(state.real, size, out);
}

int shimCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return state.real->xCurrentTimeInt64(state.real, now);
}

sqlite3_vfs &shimVfs()
{
    // Built once, on the first call, and reads state.real; calling this before the constructor has
    // set that would dereference null.
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs v;
        std::memset(&v, 0, sizeof v);
        // Version 2 is the one that adds xCurrentTimeInt64; the system-call methods of version 3
        // are not offered.
        v.iVersion = 2;
        v.szOsFile = int(sizeof(ShimFile)) + state.real->szOsFile;
        v.mxPathname = state.real->mxPathname;
        v.zName = "ymx-fault";
        v.xOpen = shimOpen;
        v.xDelete = shimDelete;
        v.xAccess = shimAccess;
        v.xFullPathname = shimFullPathname;
        v.xRandomness = shimRandomness;
        v.xSleep = shimSleep;
        v.xCurrentTime = shimCurrentTime;
        v.xGetLastError = shimGetLastError;
        v.xCurrentTimeInt64 = shimCurrentTimeInt64;
        return v;
    }();
    return vfs;
}

} // namespace

FaultVfs::FaultVfs()
{
    sqlite3_initialize();
    // Looked up only once: the first default found stays the wrapped VFS for every later FaultVfs.
    if (!state.real)
        state.real = sqlite3_vfs_find(nullptr);
    // If the shim is already the default, another FaultVfs is alive; sharing the one State, the
    // two would overwrite each other's settings.
    if (sqlite3_vfs_find(nullptr) == &shimVfs())
        throw std::logic_error("one FaultVfs at a time");
    // Keeps only the wrapped VFS; counters, fault and sync time left by an earlier FaultVfs go
    // back to their defaults.
    state = State {state.real};
    sqlite3_vfs_register(&shimVfs(), 1);
}

FaultVfs::~FaultVfs()
{
    // The real VFS is the default again; files opened through the shim keep
    // its methods, which only pass calls on once nothing is armed.
    state.n = 0;
    // Registering again with 1 only changes the default. The shim stays registered under its name,
    // so files still open through it keep valid methods.
    sqlite3_vfs_register(state.real, 1);
}

void FaultVfs::failAt(int n, Fault fault, Span span)
{
    // May be called again at any time: the next counted call is number 1, and the sync time is
    // left alone.
    state.n = n;
    state.fault = fault;
    state.span = span;
    state.calls = 0;
    state.injected = 0;
}

void FaultVfs::setSyncTime(int microseconds)
{
    state.syncMicroseconds = microseconds;
}

int FaultVfs::calls() const
{
    return state.calls;
}

int FaultVfs::injected() const
{
    return state.injected;
}
