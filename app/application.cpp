#include "app/application.h"

#include "app/moddata.h"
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

} // namespace

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("yinmoxuan"));
    // Lets the desktop match the window with its menu entry and icon.
    setDesktopFileName(QStringLiteral(YMX_APP_ID));
    Fonts::install();
    installChineseTranslations(*this);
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
    } catch (const DatabaseError &error) {
        endWith(error);
    } catch (const std::exception &error) {
        endWith(DatabaseError(-1, QString::fromLocal8Bit(error.what())));
    }
    return false;
}

void Application::endWith(const DatabaseError &error)
{
    // An error raised while the box is up (a repaint behind it) adds nothing.
    if (m_ending)
        return;
    m_ending = true;
    ShowFatalError(error);
    platform().exit(1);
}
