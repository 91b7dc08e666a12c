/*
 * Works by starting xdotool and xprop as child processes and parsing the text they print. Their
 * calls all go through run(), so a tool that fails looks like one that printed nothing:
 * windowsOf() then finds no window and geometry() gives a rectangle of zeros. roundTrip() instead
 * switches a Qt window flag and watches through xprop for the window manager's answer.
 */
#include "support/xdesktop.h"

#include <QProcess>
#include <QTest>

namespace XDesktop {

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Judged by whether the process ended normally within 20 seconds, not by its exit code:
    // xdotool search exits with 1 when no window matches, and that passes here as an empty result
    // without a warning.
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) {
        qWarning().noquote() << program << arguments.join(QLatin1Char(' ')) << "did not finish:" << process.errorString();
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString hex(WId window)
{
    return QStringLiteral("0x") + QString::number(window, 16);
}

bool waitForAbove(WId window, bool above)
{
    const auto isAbove
        = [window] { return xprop(window, QStringLiteral("_NET_WM_STATE")).contains(QStringLiteral("_NET_WM_STATE_ABOVE")); };
    return QTest::qWaitFor([&] { return isAbove() == above; }, 10000);
}

} // namespace

QString xdotool(const QStringList &arguments)
{
    return run(QStringLiteral("xdotool"), arguments);
}

QString xprop(WId window, const QString &property)
{
    return run(QStringLiteral("xprop"), {QStringLiteral("-id"), hex(window), property});
}

QList<WId> windowsOf(qint64 pid, const QString &title)
{
    QList<WId> windows;
    // The pattern "." matches any name that is not empty. The title is compared afterwards for
    // equality, so characters special to a regular expression are harmless in it.
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
        QString::number(pid), QStringLiteral("--name"), QStringLiteral(".")});
    for (const QString &line : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (xdotool({QStringLiteral("getwindowname"), line}) == title)
            windows << WId(line.toULongLong());
    }
    return windows;
}

QRect geometry(WId window)
{
    // "WINDOW=…", "X=…", "Y=…", "WIDTH=…", "HEIGHT=…", one a line.
    const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window)});
    QHash<QString, int> values;
    for (const QString &line : shell.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        values.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1).toInt());
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")), values.value(QStringLiteral("WIDTH")),
        values.value(QStringLiteral("HEIGHT")));
}

bool roundTrip(QWindow *window)
{
    window->setFlag(Qt::WindowStaysOnTopHint, true);
    const bool raised = waitForAbove(window->winId(), true);
    window->setFlag(Qt::WindowStaysOnTopHint, false);
    // The flag is already cleared here even if the raise never showed, so a failed trip does not
    // leave the window requested on top.
    return raised && waitForAbove(window->winId(), false);
}

} // namespace XDesktop
