#include "store/cataloguelock.h"

#include "store/databaseerror.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SQLite locks the bytes from 1 GiB up to 1 GiB + 512; the mark stands a
// little beyond them. Locks are advisory: the byte need not exist.
constexpr off_t kMarkByte = 0x40000000 + 0x400;

constexpr int kBusy = 5; // SQLite's number for a locked database

struct flock markRange(short type)
{
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = kMarkByte;
    range.l_len = 1;
    range.l_pid = 0; // required for open-file-description locks
    return range;
}

int openFile(const QString &path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
}

// Whether the lock went on; a file system without these locks counts as
// granting them.
bool tryLock(int fd, short type)
{
    struct flock range = markRange(type);
    if (::fcntl(fd, F_OFD_SETLK, &range) == 0)
        return true;
    return errno != EAGAIN && errno != EACCES;
}

bool sameFile(int fd, const QString &path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

} // namespace

CatalogueLock::CatalogueLock(int fd)
    : m_fd(fd)
{
}

CatalogueLock::~CatalogueLock()
{
    ::close(m_fd);
}

std::unique_ptr<CatalogueLock> CatalogueLock::shared(const QString &path, std::chrono::milliseconds wait)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + wait;
    for (;;) {
        const int fd = openFile(path, O_RDONLY);
        if (fd < 0) {
            const QString why = qt_error_string(errno);
            throw DatabaseError(
                14, QStringLiteral("unable to open database file: %1: %2").arg(path, why), QStringLiteral("SQLite"));
        }
        // The file that was there while the importer held it may have been
        // replaced meanwhile: the mark belongs on the one that is there now.
        if (tryLock(fd, F_RDLCK) && sameFile(fd, path))
            return std::unique_ptr<CatalogueLock>(new CatalogueLock(fd));
        ::close(fd);
        if (Clock::now() >= end)
            throw DatabaseError(kBusy, QStringLiteral("database is locked: ") + path, QStringLiteral("SQLite"));
        QThread::msleep(20);
    }
}

std::unique_ptr<CatalogueLock> CatalogueLock::exclusive(const QString &path)
{
    // A write lock needs a file open for writing; one the importer may not
    // write is only tested.
    int fd = openFile(path, O_RDWR);
    if (fd < 0) {
        if (isInUse(path))
            return nullptr;
        fd = openFile(path, O_RDONLY);
        return fd < 0 ? nullptr : std::unique_ptr<CatalogueLock>(new CatalogueLock(fd));
    }
    if (!tryLock(fd, F_WRLCK)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<CatalogueLock>(new CatalogueLock(fd));
}

bool CatalogueLock::isInUse(const QString &path)
{
    const int fd = openFile(path, O_RDONLY);
    if (fd < 0)
        return false;
    struct flock range = markRange(F_WRLCK);
    const bool held = ::fcntl(fd, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
    ::close(fd);
    return held;
}
