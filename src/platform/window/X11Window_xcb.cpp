#include "platform/window/X11Window.h"

#include <QByteArray>
#include <QColor>

#include <QGuiApplication>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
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
    xcb_atom_t frameExtents, requestFrameExtents, supported, wmState, netWmState, supportingWmCheck, wmName,
        utf8String;
};

const Atoms &atoms(xcb_connection_t *c)
{
    static const Atoms a{intern(c, "_NET_FRAME_EXTENTS"), intern(c, "_NET_REQUEST_FRAME_EXTENTS"),
                         intern(c, "_NET_SUPPORTED"), intern(c, "WM_STATE"), intern(c, "_NET_WM_STATE"),
                         intern(c, "_NET_SUPPORTING_WM_CHECK"), intern(c, "_NET_WM_NAME"),
                         intern(c, "UTF8_STRING")};
    return a;
}

// The root of the screen WINDOW lies on: a display may have several
// screens, each with a root and a window manager of its own.
xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window)
{
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return tree ? tree->root : xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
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

bool wmSupports(xcb_connection_t *c, xcb_window_t root, xcb_atom_t what)
{
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atoms(c).supported, XCB_ATOM_ATOM, 0, 1024), nullptr));
    if (!r || r->format != 32)
        return false;
    const auto *v = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    return std::find(v, v + n, what) != v + n;
}

// The window that a window manager keeps to show that it runs: named on
// the root and naming itself. A manager that died leaves the root's
// property behind, naming a window that is gone.
xcb_window_t wmCheckWindow(xcb_connection_t *c, xcb_window_t of)
{
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, of, atoms(c).supportingWmCheck, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()));
}

xcb_window_t runningWm(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_window_t check = wmCheckWindow(c, root);
    return check != XCB_WINDOW_NONE && wmCheckWindow(c, check) == check ? check : xcb_window_t(XCB_WINDOW_NONE);
}

bool wmRunning(xcb_connection_t *c, xcb_window_t root)
{
    return runningWm(c, root) != XCB_WINDOW_NONE;
}

// weston's window manager publishes no frame extents and draws its frame
// inside a shadow of this width on every side of its frame window.
constexpr char kWestonWm[] = "Weston WM";
constexpr int kWestonShadow = 32;
// fluxbox answers a request for the frame in advance only when the
// request names the root window, and then puts its answer there.
constexpr char kFluxboxWm[] = "Fluxbox";

// Whether the window manager running on ROOT calls itself NAME.
bool wmNamed(xcb_connection_t *c, xcb_window_t root, const char *name)
{
    const xcb_window_t wm = runningWm(c, root);
    if (wm == XCB_WINDOW_NONE)
        return false;
    auto r = reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, wm, atoms(c).wmName, atoms(c).utf8String, 0, 64), nullptr));
    if (!r)
        return false;
    const QByteArray called(static_cast<const char *>(xcb_get_property_value(r.get())),
                            xcb_get_property_value_length(r.get()));
    return called == name;
}

// The visual's description, for turning a colour into its pixel value.
const xcb_visualtype_t *visualOf(xcb_connection_t *c, xcb_window_t window, uint8_t *depth)
{
    auto attributes = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes)
        return nullptr;
    for (auto s = xcb_setup_roots_iterator(xcb_get_setup(c)); s.rem; xcb_screen_next(&s)) {
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d)) {
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
                if (v.data->visual_id == attributes->visual) {
                    *depth = d.data->depth;
                    return v.data;
                }
            }
        }
    }
    return nullptr;
}

// An 8-bit channel VALUE scaled into the bits of MASK.
uint32_t channel(int value, uint32_t mask)
{
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t top = mask >> shift;
    return (uint32_t((value * top + 127) / 255) << shift) & mask;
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
    const xcb_window_t root = rootOf(c, w);
    // A frame counts only while a window manager draws it: one that died
    // leaves its extents behind on a window it no longer frames.
    const bool wm = wmRunning(c, root);
    if (wm) {
        if (auto frame = published(c, w))
            return frame;
    }
    // The window manager's frame window is the ancestor just below the root.
    xcb_window_t frame = w;
    for (;;) {
        auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr));
        if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            break;
        frame = tree->parent;
    }
    if (frame == w) // not in a frame (yet): none without a window manager
        return wm ? std::nullopt : std::optional<QMargins>(QMargins());
    auto frameGeometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, frame), nullptr));
    auto clientGeometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    auto offset = reply(xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, frame, 0, 0), nullptr));
    if (!frameGeometry || !clientGeometry || !offset)
        return std::nullopt;
    // Some window managers (fluxbox) draw the outer edge of their frame as
    // the frame window's X border, outside its geometry.
    const int border = frameGeometry->border_width;
    const int left = offset->dst_x, top = offset->dst_y;
    QMargins drawn(left + border, top + border, frameGeometry->width - clientGeometry->width - left + border,
                   frameGeometry->height - clientGeometry->height - top + border);
    // A frame with an alpha channel may draw a shadow around the visible
    // frame, indistinguishable from it here, unless its width is known.
    if (frameGeometry->depth == 32) {
        if (!wm || !wmNamed(c, root, kWestonWm))
            return std::nullopt;
        const QMargins shadow(kWestonShadow, kWestonShadow, kWestonShadow, kWestonShadow);
        if (drawn.left() < shadow.left() || drawn.top() < shadow.top() || drawn.right() < shadow.right()
            || drawn.bottom() < shadow.bottom())
            return std::nullopt;
        drawn -= shadow;
    }
    return drawn;
}

std::optional<QMargins> publishedFrame(WId window)
{
    xcb_connection_t *c = connection();
    if (!c || !wmRunning(c, rootOf(c, xcb_window_t(window))))
        return std::nullopt;
    return published(c, xcb_window_t(window));
}

bool frameless(WId window)
{
    xcb_connection_t *c = connection();
    return c && !wmRunning(c, rootOf(c, xcb_window_t(window)));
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

std::optional<QMargins> frameInAdvance(WId window, int timeoutMs)
{
    xcb_connection_t *c = connection();
    const xcb_window_t root = c ? rootOf(c, xcb_window_t(window)) : xcb_window_t(XCB_WINDOW_NONE);
    if (!c || !wmRunning(c, root) || !wmSupports(c, root, atoms(c).requestFrameExtents))
        return std::nullopt;
    // Where the answer will be: on the window, or for fluxbox on the root,
    // where an answer left from an earlier start must not be taken for it.
    const xcb_window_t answeredOn = wmNamed(c, root, kFluxboxWm) ? root : xcb_window_t(window);
    if (answeredOn == root)
        xcb_delete_property(c, root, atoms(c).frameExtents);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = answeredOn;
    event.type = atoms(c).requestFrameExtents;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
    // A bounded wait once at start-up, so that the first frame has the
    // right size; the answer usually comes within a millisecond or two.
    std::optional<QMargins> frame;
    for (int waited = 0; !frame && waited <= timeoutMs; waited += 2) {
        frame = published(c, answeredOn);
        if (!frame)
            QThread::msleep(2);
    }
    if (answeredOn == root) {
        // The root is nobody's frame: the answer goes once it is read.
        xcb_delete_property(c, root, atoms(c).frameExtents);
        xcb_flush(c);
    }
    return frame;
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

bool pointerHeld(WId window)
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    auto r = reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, rootOf(c, xcb_window_t(window))), nullptr));
    constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
    return r && (r->mask & buttons);
}

void setBackground(WId window, const QColor &colour)
{
    xcb_connection_t *c = connection();
    if (!c || !window)
        return;
    uint8_t depth = 0;
    const xcb_visualtype_t *visual = visualOf(c, xcb_window_t(window), &depth);
    if (!visual || (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR && visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR))
        return;
    const uint32_t colours = visual->red_mask | visual->green_mask | visual->blue_mask;
    // The bits beyond the colour masks are alpha on a visual of depth 32:
    // opaque, as the window paints itself.
    const uint32_t all = depth >= 32 ? ~uint32_t(0) : (uint32_t(1) << depth) - 1;
    const uint32_t pixel = channel(colour.red(), visual->red_mask) | channel(colour.green(), visual->green_mask)
        | channel(colour.blue(), visual->blue_mask) | (all & ~colours);
    xcb_change_window_attributes(c, xcb_window_t(window), XCB_CW_BACK_PIXEL, &pixel);
    xcb_flush(c);
}

bool destroyed(const QByteArray &eventType, const void *message, WId window)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    return (event->response_type & 0x7f) == XCB_DESTROY_NOTIFY
        && static_cast<const xcb_destroy_notify_event_t *>(message)->window == xcb_window_t(window);
}

} // namespace X11Window
