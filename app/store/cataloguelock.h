#pragma once

#include <QString>

#include <chrono>
#include <memory>

// Marks a catalogue file as open in the program, so that the importer does
// not replace it under a running program: the program would go on reading,
// and writing to, the file that was replaced.
//
// The mark is an open-file-description lock on one byte past the bytes
// SQLite locks, so it never meets SQLite's own locks: any number of programs
// hold it shared; the importer takes it exclusively while it replaces the
// file. It goes when the holder ends, however it ends. A file system without
// such locks marks nothing.
class CatalogueLock
{
public:
    ~CatalogueLock();
    CatalogueLock(const CatalogueLock &) = delete;
    CatalogueLock &operator=(const CatalogueLock &) = delete;

    // The program's mark on the file at path. Waits up to wait while the
    // importer is replacing the file, and marks the file that then stands at
    // path; raises a DatabaseError when the wait runs out or the file cannot
    // be opened.
    static std::unique_ptr<CatalogueLock> shared(const QString &path, std::chrono::milliseconds wait);

    // The importer's hold on the file at path while it replaces it; null
    // while a program has it open.
    static std::unique_ptr<CatalogueLock> exclusive(const QString &path);

    // True while a program has the file at path open.
    static bool isInUse(const QString &path);

private:
    explicit CatalogueLock(int fd);

    int m_fd;
};
