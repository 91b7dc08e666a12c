#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QWindow>

// The real X desktop as the tests under a window manager drive it: xdotool
// moves the pointer and types as a person does, xprop reads what the window
// manager says about a window. Each call waits for the tool to finish.
namespace XDesktop {

// Runs xdotool; its standard output, trimmed. A failure is a test warning
// and an empty result.
QString xdotool(const QStringList &arguments);
// The value of a window's property as xprop prints it ("_NET_WM_STATE(ATOM) = …").
QString xprop(WId window, const QString &property);
// The visible windows of a process with this title.
QList<WId> windowsOf(qint64 pid, const QString &title);
// Where the X server has the window now, on the screen.
QRect geometry(WId window);

// Returns once the window manager has handled every request sent to it
// before the call (it answers requests in order): it is asked to keep the
// window above others and back again, and each answer is waited for.
// False when it did not answer.
bool roundTrip(QWindow *window);

} // namespace XDesktop
