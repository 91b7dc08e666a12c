#include "platform/windowsystem.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace WindowSystem {

namespace {

// An xcb reply, freed as xcb asks.
template<typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply> ReplyPtr<Reply> owned(Reply *reply)
{
    return ReplyPtr<Reply>(reply, &std::free);
}

} // namespace

std::optional<QPoint> screenOrigin(const QWindow *window)
{
    if (!window || !window->handle())
        return std::nullopt;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return std::nullopt;
    xcb_connection_t *connection = x11->connection();
    const auto native = xcb_window_t(window->winId());
    // The window's own root: its origin there is its place on the screen,
    // whatever frame a window manager put it in.
    const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, native), nullptr));
    if (!tree)
        return std::nullopt;
    const auto translated = owned(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, native, tree->root, 0, 0), nullptr));
    if (!translated)
        return std::nullopt;
    return QPoint(translated->dst_x, translated->dst_y);
}

} // namespace WindowSystem
