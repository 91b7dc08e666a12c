#pragma once

#include <QPoint>

#include <optional>

class QWindow;

// What the window system itself says about a window, asked of it directly
// rather than taken from what the toolkit was last told.
namespace WindowSystem {

// Where the window's client area stands on the screen now, from the X
// server. Empty off X (offscreen, Wayland) or before the window has a
// native window.
std::optional<QPoint> screenOrigin(const QWindow *window);

} // namespace WindowSystem
