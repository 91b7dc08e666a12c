#include "app/moddata.h"

#include "platform/formregistry.h"
#include "platform/platform.h"
#include "store/backups.h"
#include "store/catalogue.h"
#include "store/databaseerror.h"
#include "store/deletehistory.h"
#include "store/poemforms.h"
#include "store/searchindex.h"
#include "store/sqlite.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>

RuntimeError &Err()
{
    static RuntimeError pending;
    return pending;
}

const QString IndexingProgress::kLabel = QStringLiteral("正在为诗词搜索建立索引，请稍候……");

IndexingProgress::IndexingProgress() = default;
IndexingProgress::~IndexingProgress() = default;

void IndexingProgress::operator()(qint64 done, qint64 total)
{
    if (!m_dialog) {
        m_dialog = std::make_unique<QProgressDialog>();
        m_dialog->setWindowTitle(QStringLiteral("吟墨轩"));
        m_dialog->setLabelText(kLabel);
        m_dialog->setAccessibleName(kLabel);
        // The index is built in one go; there is nothing to cancel.
        m_dialog->setCancelButton(nullptr);
        m_dialog->setWindowModality(Qt::ApplicationModal);
        m_dialog->setMinimumDuration(500);
        m_dialog->setAutoClose(true);
    }
    // Permille: the dialog counts in int, a catalogue's rows need not fit.
    m_dialog->setMaximum(1000);
    m_dialog->setValue(total > 0 ? int(std::min<qint64>(1000, done * 1000 / total)) : 1000);
}

void WhileWaitingForLock()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The wait cursor goes a moment after the last call, once the program is
    // back in its own event loop: timers do not run while it waits.
    static QPointer<QTimer> done;
    if (!done) {
        done = new QTimer(QCoreApplication::instance());
        done->setSingleShot(true);
        done->setInterval(250);
        QObject::connect(done, &QTimer::timeout, [] { QApplication::restoreOverrideCursor(); });
    }
    if (!done->isActive())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    done->start();
    // Paint, and take no input: the command that waits is still running.
    QCoreApplication::processEvents(
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers);
}

void ShowBackupFailure(const QString &message)
{
    // After the command whose write found it: the write goes on meanwhile.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [message] { MsgBox(nullptr, message, Platform::Icon::Exclamation, QStringLiteral("吟墨轩")); }, Qt::QueuedConnection);
}

void OpenCatalogue(const QString &folder, const std::function<void()> &showMainWindow)
{
    sqlite::setLockWaitHook(WhileWaitingForLock);
    Backups::setFailureHook(ShowBackupFailure);
    const QString path = AppFolderOf(folder) + QString::fromUtf16(kCatalogueFileName);
    SharedRecordset.reset();
    CatalogueConnection = Catalogue::open(path);
    DeleteHistory::prepare(*CatalogueConnection);
    {
        IndexingProgress progress;
        sqlite::Database &db = *CatalogueConnection;
        PoemForms::keepCurrentThrough(db, [&] { SearchIndex::prepare(db, std::ref(progress)); });
        PoemForms::prepare(db);
    }
    if (showMainWindow)
        showMainWindow();
    ReportError();
}

int StartProgram(const QString &folder, const std::function<void()> &showMainWindow)
{
    try {
        OpenCatalogue(folder, showMainWindow);
    } catch (const DatabaseError &error) {
        ShowFatalError(error);
        return 1;
    }
    return 0;
}

void ReportError()
{
    RuntimeError &err = Err();
    if (err.number == 0)
        return;
    const QString text = QStringLiteral("VB 错误 #") + QString::number(err.number) + QStringLiteral("\r\n错误源： ") + err.source
        + QStringLiteral("\r\n\r\nDescription: ") + err.description;
    MsgBox(nullptr, text, Platform::Icon::Critical, QStringLiteral("VB 运行时错误"));
    err = RuntimeError();
}

QString AppFolder()
{
    return AppFolderOf(QCoreApplication::applicationDirPath());
}

QString AppFolderOf(const QString &folder)
{
    const QString native = QDir::fromNativeSeparators(folder);
    return native.endsWith(QLatin1Char('/')) ? native : native + QLatin1Char('/');
}

QString FatalErrorText(const DatabaseError &error)
{
    return QStringLiteral("运行时错误 '") + QString::number(error.number()) + QStringLiteral("':\r\n\r\n") + error.description();
}

void ShowFatalError(const DatabaseError &error)
{
    // Also on stderr, for whoever started the program from a terminal.
    qCritical().noquote() << FatalErrorText(error);
    MsgBox(nullptr, FatalErrorText(error), Platform::Icon::Critical, QStringLiteral("吟墨轩"));
}
