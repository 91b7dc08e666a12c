#pragma once

// A SQLite VFS that wraps the process's default one and can make one of the
// writes the database makes fail, as a failing disk would. While a FaultVfs
// lives it is the default VFS, so every database opened meanwhile goes
// through it (files keep going through it after it is gone, harmlessly).
//
// The writes counted are the calls that change the files: xWrite, xTruncate,
// xSync and xDelete (for a full disk: xWrite only). failAt(n, ...) makes the
// nth call from then on fail, with the code a real failure of that call
// gives: SQLITE_IOERR_WRITE, _TRUNCATE, _FSYNC, _DELETE, or SQLITE_FULL.
// A sync that does not fail returns without waiting for the disk (the
// tests lose processes, not power), after the time setSyncTime gives.
class FaultVfs
{
public:
    enum class Fault { IoError, DiskFull };
    // Only the nth call fails, or it and every later one (a disk that stays
    // broken, so that even the rollback cannot write).
    enum class Span { Once, FromThenOn };

    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs &) = delete;
    FaultVfs &operator=(const FaultVfs &) = delete;

    // Starts counting anew; n = 0 injects nothing.
    void failAt(int n, Fault fault = Fault::IoError, Span span = Span::Once);
    void countOnly() { failAt(0); }
    // How long each sync takes: a slower disk, where a process killed at a
    // random moment is most often in the middle of a write.
    void setSyncTime(int microseconds);

    // Calls counted since failAt.
    int calls() const;
    // The code of the first failure injected since failAt, or 0.
    int injected() const;
};
