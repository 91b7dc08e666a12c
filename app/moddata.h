#pragma once

#include <QString>

#include <functional>
#include <memory>

class DatabaseError;
class QProgressDialog;
class QWidget;

// The run-time error that is pending, as ReportError shows it.
struct RuntimeError
{
    int number = 0;
    QString source;
    QString description;
};

// The pending run-time error; number 0 means none.
RuntimeError &Err();

// Shows how far the indexing of a catalogue for search has got, in a
// progress dialog that appears once the work takes more than a moment (a
// whole corpus takes some seconds; a small catalogue none).
class IndexingProgress
{
public:
    IndexingProgress();
    ~IndexingProgress();
    IndexingProgress(const IndexingProgress &) = delete;
    IndexingProgress &operator=(const IndexingProgress &) = delete;

    void operator()(qint64 done, qint64 total);
    // The dialog once the work has begun, else null.
    QProgressDialog *dialog() const { return m_dialog.get(); }

    static const QString kLabel;

private:
    std::unique_ptr<QProgressDialog> m_dialog;
};

// Runs while a statement waits for a lock another program holds on the
// catalogue: shows the wait cursor and keeps the windows painted, taking no
// input. OpenCatalogue installs it.
void WhileWaitingForLock();

// Tells the user, from a queued call, that the day's backup could not be
// made (the write went on without it). OpenCatalogue installs it as the
// store's hook, which calls it once a session at most.
void ShowBackupFailure(const QString &message);

// Opens CatalogueConnection on folder + "Update.DLL", indexes it for search
// where it carries no current index (an older file, or one written by
// another program), showing the progress; then shows the main window
// through showMainWindow and reports any pending error. Raises a
// DatabaseError when the catalogue cannot be opened; nothing is shown then.
void OpenCatalogue(const QString &folder, const std::function<void()> &showMainWindow);

// The program's start: OpenCatalogue in AppFolder(). On a DatabaseError it
// shows the error and returns a non-zero status without showing the main
// window; otherwise 0, and the caller runs the event loop.
int StartProgram(const QString &folder, const std::function<void()> &showMainWindow);

// Shows the pending run-time error, if any, and clears it.
void ReportError();

// The program's folder, always ending in exactly one "/".
QString AppFolder();
QString AppFolderOf(const QString &folder);

// The error box for an error nobody caught: its number and description.
void ShowFatalError(const DatabaseError &error);
QString FatalErrorText(const DatabaseError &error);
