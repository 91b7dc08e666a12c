#pragma once

#include "buttons/commandbutton.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>

using namespace Qt::StringLiterals;

// Renders a widget at a device pixel ratio onto magenta, so pixels outside
// its shape stand out.
inline QImage renderOf(QWidget *widget, qreal ratio = 1.0)
{
    QImage image(widget->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(255, 0, 255));
    widget->render(&image);
    return image;
}

// Every event a button raises, in order, as "Name(arguments)".
class EventRecorder
{
public:
    explicit EventRecorder(CommandButton *button)
    {
        auto *b = button;
        const auto text = [](auto... values) { return QStringList {QString::number(values)...}.join(u','); };
        QObject::connect(b, &CommandButton::Click, b, [this] { events << QStringLiteral("Click"); });
        QObject::connect(
            b, &CommandButton::KeyDown, b, [this, text](int k, int s) { events << u"KeyDown("_s + text(k, s) + u')'; });
        QObject::connect(b, &CommandButton::KeyPress, b, [this, text](int k) { events << u"KeyPress("_s + text(k) + u')'; });
        QObject::connect(b, &CommandButton::KeyUp, b, [this, text](int k, int s) { events << u"KeyUp("_s + text(k, s) + u')'; });
        QObject::connect(b, &CommandButton::MouseDown, b,
            [this, text](int bt, int s, float x, float y) { events << u"MouseDown("_s + text(bt, s, x, y) + u')'; });
        QObject::connect(b, &CommandButton::MouseUp, b,
            [this, text](int bt, int s, float x, float y) { events << u"MouseUp("_s + text(bt, s, x, y) + u')'; });
        QObject::connect(b, &CommandButton::MouseIn, b, [this, text](int s) { events << u"MouseIn("_s + text(s) + u')'; });
        QObject::connect(b, &CommandButton::MouseOut, b, [this, text](int s) { events << u"MouseOut("_s + text(s) + u')'; });
    }

    // Events by name only, MouseMove left out.
    QStringList names() const
    {
        QStringList result;
        for (const QString &event : events)
            result << event.section(u'(', 0, 0);
        return result;
    }

    QStringList events;
};

// A mouse move as the window system delivers it, with the buttons held.
inline void moveMouse(
    QWidget *widget, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}
