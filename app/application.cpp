#include "app/application.h"

#include "app/moddata.h"
#include "platform/boundary.h"
#include "platform/fonts.h"
#include "platform/platform.h"
#include "store/databaseerror.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

namespace {

// Whether an event goes to the modal box on top (the error box while the
// program is ending) or to one of its own widgets.
bool belongsToModalBox(QObject *receiver)
{
    const QWidget *box = QApplication::activeModalWidget();
    if (!box)
        return false;
    if (const auto *widget = qobject_cast<QWidget *>(receiver))
        return widget->window() == box;
    if (const auto *window = qobject_cast<QWindow *>(receiver))
        return window == box->windowHandle();
    return false;
}

// Qt's own texts in Chinese (the standard buttons' 确定, 是, 否, 取消, the
// text boxes' menus), whatever the system's language: the program speaks
// Chinese everywhere. Without the translations installed they stay English.
void installChineseTranslations(QCoreApplication &app)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

// The error as the box shows it: any other error as one without a number.
DatabaseError asDatabaseError(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError &raised) {
        return raised;
    } catch (const std::exception &raised) {
        return DatabaseError(-1, QString::fromLocal8Bit(raised.what()));
    }
}

// Shows the error and ends the program with a non-zero status.
void showAndEnd(const std::exception_ptr &error)
{
    ShowFatalError(asDatabaseError(error));
    platform().exit(1);
}

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("yinmoxuan"));
    // Lets the desktop match the window with its menu entry and icon.
    setDesktopFileName(QStringLiteral(YMX_APP_ID));
    Fonts::install();
    installChineseTranslations(*this);
    Boundary::setReport([this](std::exception_ptr error) { report(std::move(error)); });
}

Application::~Application()
{
    Boundary::setReport({});
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // Once the program is ending, the user's input reaches only the error
    // box; the box's painting, and everything that is not input, still goes
    // through, so the box can be seen and answered.
    if (m_ending && event->spontaneous() && event->isInputEvent() && !belongsToModalBox(receiver))
        return false;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &) {
        // The last resort: the error came through the toolkit's frames,
        // past every boundary.
        ++m_lastResortCatches;
        endWith(std::current_exception());
    }
    return false;
}

void Application::report(std::exception_ptr error)
{
    // An error raised while the report waits or its box is up (a repaint
    // behind it) adds nothing.
    if (m_ending)
        return;
    // The user's input stops now; the box comes once the toolkit's frames
    // that called the failing code have returned.
    m_ending = true;
    QMetaObject::invokeMethod(
        this, [error] { showAndEnd(error); }, Qt::QueuedConnection);
}

void Application::endWith(std::exception_ptr error)
{
    if (m_ending)
        return;
    m_ending = true;
    showAndEnd(error);
}
