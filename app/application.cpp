#include "app/application.h"

#include "store/databaseerror.h"
#include "platform/fonts.h"
#include "app/moddata.h"
#include "platform/platform.h"

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("yinmoxuan"));
    // Lets the desktop match the window with its menu entry and icon.
    setDesktopFileName(QStringLiteral(YMX_APP_ID));
    Fonts::install();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    // Once the program is ending, user input no longer reaches the forms.
    if (m_ending && event->spontaneous())
        return false;
    try {
        return QApplication::notify(receiver, event);
    } catch (const DatabaseError &error) {
        if (!m_ending) {
            m_ending = true;
            ShowFatalError(error);
            platform().exit(1);
        }
    } catch (const std::exception &error) {
        if (!m_ending) {
            m_ending = true;
            ShowFatalError(DatabaseError(-1, QString::fromLocal8Bit(error.what())));
            platform().exit(1);
        }
    }
    return false;
}
