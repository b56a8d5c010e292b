#include "platform/window/X11Window.h"

#include <QByteArray>

#include <QGuiApplication>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T *r)
{
    return Reply<T>(r, &std::free);
}

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    auto r = reply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct Atoms
{
    xcb_atom_t frameExtents, requestFrameExtents, supported, wmState, netWmState;
};

const Atoms &atoms(xcb_connection_t *c)
{
    static const Atoms a{intern(c, "_NET_FRAME_EXTENTS"), intern(c, "_NET_REQUEST_FRAME_EXTENTS"),
                         intern(c, "_NET_SUPPORTED"), intern(c, "WM_STATE"), intern(c, "_NET_WM_STATE")};
    return a;
}

xcb_window_t rootOf(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

std::optional<QMargins> published(xcb_connection_t *c, xcb_window_t w)
{
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, atoms(c).frameExtents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 16)
        return std::nullopt;
    const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r.get()));
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
}

bool wmSupports(xcb_connection_t *c, xcb_atom_t what)
{
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, rootOf(c), atoms(c).supported, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!r || r->format != 32)
        return false;
    const auto *v = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    return std::find(v, v + n, what) != v + n;
}

bool wmRunning(xcb_connection_t *c)
{
    const xcb_atom_t check = intern(c, "_NET_SUPPORTING_WM_CHECK");
    auto r = reply(xcb_get_property_reply(c, xcb_get_property(c, 0, rootOf(c), check, XCB_ATOM_WINDOW, 0, 1), nullptr));
    return r && xcb_get_property_value_length(r.get()) == 4;
}

} // namespace

namespace X11Window {

bool available()
{
    return connection() != nullptr;
}

std::optional<QMargins> drawnFrame(WId window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return std::nullopt;
    const auto w = xcb_window_t(window);
    if (auto frame = published(c, w))
        return frame;
    // The window manager's frame window is the ancestor just below the root.
    const xcb_window_t root = rootOf(c);
    xcb_window_t frame = w;
    for (;;) {
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr));
        if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    if (frame == w) // not in a frame (yet): none without a window manager
        return wmRunning(c) ? std::nullopt : std::optional<QMargins>(QMargins());
    auto frameGeometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
    auto clientGeometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    auto offset = reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, frame, 0, 0), nullptr));
    // A frame with an alpha channel may draw a shadow around the visible
    // frame, indistinguishable from it here.
    if (!frameGeometry || !clientGeometry || !offset || frameGeometry->depth == 32)
        return std::nullopt;
    // Some window managers (fluxbox) draw the outer edge of their frame as
    // the frame window's X border, outside its geometry.
    const int border = frameGeometry->border_width;
    const int left = offset->dst_x, top = offset->dst_y;
    return QMargins(left + border, top + border, frameGeometry->width - clientGeometry->width - left + border,
                    frameGeometry->height - clientGeometry->height - top + border);
}

std::optional<QMargins> publishedFrame(WId window)
{
    xcb_connection_t *c = connection();
    return c ? published(c, xcb_window_t(window)) : std::nullopt;
}

QSize confirmedSize(WId window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return {};
    auto g = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(window)), nullptr));
    return g ? QSize(g->width, g->height) : QSize();
}

void requestSize(WId window, const QSize &size)
{
    xcb_connection_t *c = connection();
    if (!c || size.isEmpty())
        return;
    const uint32_t values[] = {uint32_t(size.width()), uint32_t(size.height())};
    xcb_configure_window(c, xcb_window_t(window), XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(c);
}

bool requestFrameExtents(WId window, int timeoutMs)
{
    xcb_connection_t *c = connection();
    if (!c || !wmSupports(c, atoms(c).requestFrameExtents))
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window);
    event.type = atoms(c).requestFrameExtents;
    xcb_send_event(c, 0, rootOf(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    // A bounded wait once at start-up, so that the first frame has the
    // right size; the answer usually comes within a millisecond or two.
    for (int waited = 0; waited <= timeoutMs; waited += 2) {
        if (published(c, xcb_window_t(window)))
            return true;
        QThread::msleep(2);
    }
    return false;
}

bool changesWindow(const QByteArray &eventType, const void *message, WId window)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY:
        return static_cast<const xcb_configure_notify_event_t *>(message)->window == xcb_window_t(window);
    case XCB_PROPERTY_NOTIFY: {
        const auto *p = static_cast<const xcb_property_notify_event_t *>(message);
        xcb_connection_t *c = connection();
        if (!c || p->window != xcb_window_t(window))
            return false;
        const Atoms &a = atoms(c);
        return p->atom == a.frameExtents || p->atom == a.netWmState || p->atom == a.wmState;
    }
    default:
        return false;
    }
}

} // namespace X11Window
