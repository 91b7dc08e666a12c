#pragma once

#include "platform/systemcolors.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cstdint>

// Helpers shared by the status bar tests.
namespace StatusBarTesting {

// The widget as it paints itself, one image pixel to one widget pixel.
inline QImage render(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

inline QRgb rgbOf(std::uint32_t oleColor)
{
    return SystemColors::resolve(oleColor).rgb();
}

// A stored RGB colour shifted the way the bar shades its back colour.
inline QRgb shaded(int red, int green, int blue, int offset)
{
    const auto channel = [offset](int value) { return std::clamp(value + offset, 0, 255); };
    return qRgb(channel(red), channel(green), channel(blue));
}

// A mouse event as Qt delivers it, with the buttons held after it.
inline void sendMouse(QWidget *receiver, QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, position, receiver->mapToGlobal(position), button, held, Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
}

inline void moveTo(QWidget *receiver, QPoint position, Qt::MouseButtons held = Qt::NoButton)
{
    sendMouse(receiver, QEvent::MouseMove, position, Qt::NoButton, held);
}

} // namespace StatusBarTesting
