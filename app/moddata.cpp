#include "app/moddata.h"

#include "store/catalogue.h"
#include "store/databaseerror.h"
#include "platform/formregistry.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QWidget>

RuntimeError &Err()
{
    static RuntimeError pending;
    return pending;
}

void OpenCatalogue(const QString &folder, const std::function<void()> &showMainWindow)
{
    const QString path = AppFolderOf(folder) + QString::fromUtf16(kCatalogueFileName);
    SharedRecordset.reset();
    CatalogueConnection = Catalogue::open(path);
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
