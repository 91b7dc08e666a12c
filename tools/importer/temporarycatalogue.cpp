/*
 * Picks an unused hidden name beside the output and sees to it that an import that fails or is
 * stopped takes its file and journal along. The constructor copies both paths into the static
 * g_interrupted, which the signal handler reads. moveTo() and remove() disarm that handler and set
 * m_done, so the destructor leaves a moved catalogue alone. As g_interrupted holds one pair of
 * paths, a second object would take the place of the first in it.
 */
#include "importer/temporarycatalogue.h"

#include "importer/importerror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <signal.h>
#include <unistd.h>

namespace {

const QString kJournalSuffix = QStringLiteral("-journal");

// What the signal handler removes: the catalogue and its journal, as the
// bytes the system calls take, written only while the handler is off.
struct Interrupted
{
    static constexpr std::size_t kMaxPath = 4096;
    std::array<char, kMaxPath> catalogue {};
    std::array<char, kMaxPath> journal {};
    volatile std::sig_atomic_t armed = 0;
};

Interrupted g_interrupted;

void copyPath(std::array<char, Interrupted::kMaxPath> &target, const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    const std::size_t size = std::min<std::size_t>(std::size_t(bytes.size()), target.size() - 1);
    std::memcpy(target.data(), bytes.constData(), size);
    target[size] = '\0';
}

void arm(const QString &path)
{
    // Off before the copies and on after them, so a signal that lands in between finds nothing to
    // unlink, not a half-written path.
    g_interrupted.armed = 0;
    copyPath(g_interrupted.catalogue, path);
    copyPath(g_interrupted.journal, path + kJournalSuffix);
    g_interrupted.armed = 1;
}

void removeAndEnd(int signal)
{
    // Only what is safe in a signal handler: unlink, then the default action.
    if (g_interrupted.armed) {
        ::unlink(g_interrupted.catalogue.data());
        ::unlink(g_interrupted.journal.data());
    }
    // The signal is blocked while its handler runs, so the raised one strikes on return and ends
    // the process as killed by that signal.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

QString prefixFor(const QFileInfo &output)
{
    return QStringLiteral(".%1.import-").arg(output.fileName());
}

bool processRuns(qint64 pid)
{
    // EPERM: it runs, under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

TemporaryCatalogue::TemporaryCatalogue(const QFileInfo &output)
{
    const QString prefix = output.dir().filePath(prefixFor(output)) + QString::number(QCoreApplication::applicationPid());
    do {
        // Zeros fill the number up to eight hex digits, so 0x12abcd gives 0012abcd, the form
        // sweepLeftovers() matches.
        m_path = QStringLiteral("%1-%2").arg(prefix).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    } while (QFileInfo::exists(m_path) || QFileInfo::exists(m_path + kJournalSuffix));
    arm(m_path);
}

TemporaryCatalogue::~TemporaryCatalogue()
{
    if (!m_done)
        remove();
}

void TemporaryCatalogue::remove()
{
    g_interrupted.armed = 0;
    QFile::remove(m_path);
    QFile::remove(m_path + kJournalSuffix);
    m_done = true;
}

void TemporaryCatalogue::moveTo(const QString &output, bool replace)
{
    if (replace) {
        // rename(2) replaces the old file in one step.
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(m_path).toStdString(), QFile::encodeName(output).toStdString(), error);
        if (error)
            throw ImportError(QStringLiteral("%1: cannot replace: %2").arg(output, QString::fromStdString(error.message())));
    } else if (QFile file(m_path); !file.rename(output)) {
        // Qt's rename never overwrites: an output that appeared meanwhile stays as it is.
        throw ImportError(QStringLiteral("%1: cannot write: %2").arg(output, file.errorString()));
    }
    // Reached after a successful rename; when one of the throws above leaves, m_done is still
    // false and the destructor removes the file.
    g_interrupted.armed = 0;
    m_done = true;
}

void TemporaryCatalogue::removeOnInterrupt()
{
    struct sigaction action = {};
    action.sa_handler = removeAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
}

void TemporaryCatalogue::sweepLeftovers(const QFileInfo &output)
{
    const QRegularExpression name(
        QStringLiteral("^%1(\\d+)-[0-9a-f]{8}(%2)?$")
            .arg(QRegularExpression::escape(prefixFor(output)), QRegularExpression::escape(kJournalSuffix)));
    const QDir folder = output.dir();
    const QStringList candidates
        = folder.entryList({prefixFor(output) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &candidate : candidates) {
        const QRegularExpressionMatch match = name.match(candidate);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        // Digits too long for a qint64 read as 0, and kill() with 0 would ask about the whole
        // process group.
        if (pid > 0 && pid != QCoreApplication::applicationPid() && !processRuns(pid))
            QFile::remove(folder.filePath(candidate));
    }
}
