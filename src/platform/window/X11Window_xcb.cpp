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

// The root of the first screen: where nearly every window lies, so that
// a look asks of it at once and asks again only for a window elsewhere.
xcb_window_t firstRoot(xcb_connection_t *c)
{
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The root of the screen WINDOW lies on: a display may have several
// screens, each with a root and a window manager of its own.
xcb_window_t rootOf(xcb_connection_t *c, xcb_window_t window)
{
    auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
    return tree ? tree->root : firstRoot(c);
}

// Each question to the server is asked (returning its cookie) apart from
// reading its answer, so that a look can ask several before it waits.
xcb_get_property_cookie_t askExtents(xcb_connection_t *c, xcb_window_t w)
{
    return xcb_get_property(c, 0, w, atoms(c).frameExtents, XCB_ATOM_CARDINAL, 0, 4);
}

std::optional<QMargins> extents(xcb_connection_t *c, xcb_get_property_cookie_t asked)
{
    auto r = reply(xcb_get_property_reply(c, asked, nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 16)
        return std::nullopt;
    const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r.get()));
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3])); // left, right, top, bottom
}

std::optional<QMargins> published(xcb_connection_t *c, xcb_window_t w)
{
    return extents(c, askExtents(c, w));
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
xcb_get_property_cookie_t askWmCheck(xcb_connection_t *c, xcb_window_t of)
{
    return xcb_get_property(c, 0, of, atoms(c).supportingWmCheck, XCB_ATOM_WINDOW, 0, 1);
}

xcb_window_t wmCheckWindow(xcb_connection_t *c, xcb_get_property_cookie_t asked)
{
    auto r = reply(xcb_get_property_reply(c, asked, nullptr));
    if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()));
}

xcb_window_t runningWm(xcb_connection_t *c, xcb_window_t root)
{
    const xcb_window_t check = wmCheckWindow(c, askWmCheck(c, root));
    return check != XCB_WINDOW_NONE && wmCheckWindow(c, askWmCheck(c, check)) == check
        ? check
        : xcb_window_t(XCB_WINDOW_NONE);
}

bool wmRunning(xcb_connection_t *c, xcb_window_t root)
{
    return runningWm(c, root) != XCB_WINDOW_NONE;
}

xcb_get_property_cookie_t askWmName(xcb_connection_t *c, xcb_window_t wm)
{
    return xcb_get_property(c, 0, wm, atoms(c).wmName, atoms(c).utf8String, 0, 64);
}

QByteArray wmName(xcb_connection_t *c, xcb_get_property_cookie_t asked)
{
    auto r = reply(xcb_get_property_reply(c, asked, nullptr));
    if (!r)
        return {};
    return QByteArray(static_cast<const char *>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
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
    return wm != XCB_WINDOW_NONE && wmName(c, askWmName(c, wm)) == name;
}

// What a look asks of a root: whether a window manager runs there and
// whether a mouse button is held down on its screen.
struct RootAsked
{
    xcb_window_t root;
    xcb_get_property_cookie_t wmCheck;
    xcb_query_pointer_cookie_t pointer;
};

RootAsked askRoot(xcb_connection_t *c, xcb_window_t root)
{
    return {root, askWmCheck(c, root), xcb_query_pointer(c, root)};
}

// The answers to questions that turned out to be asked of the wrong root.
void discard(xcb_connection_t *c, const RootAsked &asked)
{
    xcb_discard_reply(c, asked.wmCheck.sequence);
    xcb_discard_reply(c, asked.pointer.sequence);
}

bool buttonHeld(xcb_connection_t *c, xcb_query_pointer_cookie_t asked)
{
    auto r = reply(xcb_query_pointer_reply(c, asked, nullptr));
    constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 | XCB_KEY_BUT_MASK_BUTTON_3;
    return r && (r->mask & buttons);
}

// The frame window a window manager put a window in: the window's
// ancestor just below the root, its geometry and where the window lies
// inside it. The window itself while it is in no frame.
struct FrameWindow
{
    xcb_window_t window;
    Reply<xcb_get_geometry_reply_t> geometry = reply<xcb_get_geometry_reply_t>(nullptr);
    Reply<xcb_translate_coordinates_reply_t> offset = reply<xcb_translate_coordinates_reply_t>(nullptr);
};

// Climbs from W, whose own TREE is already answered: each step up asks for
// the next parent, and for the geometry and offset of this one in case it
// is the last, all at once.
FrameWindow frameWindowOf(xcb_connection_t *c, xcb_window_t w, xcb_window_t root, Reply<xcb_query_tree_reply_t> tree)
{
    FrameWindow frame{w};
    while (tree && tree->parent != root && tree->parent != XCB_WINDOW_NONE) {
        frame.window = tree->parent;
        const auto treeAsked = xcb_query_tree(c, frame.window);
        const auto geometryAsked = xcb_get_geometry(c, frame.window);
        const auto offsetAsked = xcb_translate_coordinates(c, w, frame.window, 0, 0);
        tree = reply(xcb_query_tree_reply(c, treeAsked, nullptr));
        frame.geometry = reply(xcb_get_geometry_reply(c, geometryAsked, nullptr));
        frame.offset = reply(xcb_translate_coordinates_reply(c, offsetAsked, nullptr));
    }
    return frame;
}

// The frame drawn around the window W of geometry CLIENT by the frame
// window FRAME; WM is whether a window manager runs, CALLED its name.
std::optional<QMargins> drawnBy(const FrameWindow &frame, xcb_window_t w, const xcb_get_geometry_reply_t *client,
                                bool wm, const QByteArray &called)
{
    if (frame.window == w) // not in a frame (yet): none without a window manager
        return wm ? std::nullopt : std::optional<QMargins>(QMargins());
    if (!frame.geometry || !client || !frame.offset)
        return std::nullopt;
    // Some window managers (fluxbox) draw the outer edge of their frame as
    // the frame window's X border, outside its geometry.
    const int border = frame.geometry->border_width;
    const int left = frame.offset->dst_x, top = frame.offset->dst_y;
    QMargins drawn(left + border, top + border, frame.geometry->width - client->width - left + border,
                   frame.geometry->height - client->height - top + border);
    // A frame with an alpha channel may draw a shadow around the visible
    // frame, indistinguishable from it here, unless its width is known.
    if (frame.geometry->depth == 32) {
        if (!wm || called != kWestonWm)
            return std::nullopt;
        const QMargins shadow(kWestonShadow, kWestonShadow, kWestonShadow, kWestonShadow);
        if (drawn.left() < shadow.left() || drawn.top() < shadow.top() || drawn.right() < shadow.right()
            || drawn.bottom() < shadow.bottom())
            return std::nullopt;
        drawn -= shadow;
        // Beside its title bar weston's border is one width all round.
        // Sides that differ mean the frame window is still at an earlier
        // size of the window, in the middle of a resize.
        if (drawn.right() != drawn.left() || drawn.bottom() != drawn.left())
            return std::nullopt;
    }
    return drawn;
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

Look look(WId window)
{
    Look seen;
    xcb_connection_t *c = connection();
    if (!c)
        return seen;
    const auto w = xcb_window_t(window);
    // First round: the window itself, and the root it most likely lies on.
    const auto treeAsked = xcb_query_tree(c, w);
    const auto extentsAsked = askExtents(c, w);
    const auto sizeAsked = xcb_get_geometry(c, w);
    RootAsked rootAsked = askRoot(c, firstRoot(c));
    auto tree = reply(xcb_query_tree_reply(c, treeAsked, nullptr));
    const xcb_window_t root = tree ? tree->root : rootAsked.root;
    if (root != rootAsked.root) {
        discard(c, rootAsked);
        rootAsked = askRoot(c, root);
    }
    // Second round: whether the window manager named on the root runs and
    // what it calls itself, asked beside the first step up to the frame.
    const xcb_window_t check = wmCheckWindow(c, rootAsked.wmCheck);
    const bool checkNamed = check != XCB_WINDOW_NONE;
    const auto selfAsked = checkNamed ? askWmCheck(c, check) : xcb_get_property_cookie_t{};
    const auto nameAsked = checkNamed ? askWmName(c, check) : xcb_get_property_cookie_t{};
    const FrameWindow frame = frameWindowOf(c, w, root, std::move(tree));
    const bool wm = checkNamed && wmCheckWindow(c, selfAsked) == check;
    const QByteArray called = checkNamed ? wmName(c, nameAsked) : QByteArray();
    const auto client = reply(xcb_get_geometry_reply(c, sizeAsked, nullptr));
    const std::optional<QMargins> extentsSet = extents(c, extentsAsked);
    seen.pointerHeld = buttonHeld(c, rootAsked.pointer);

    // A frame counts only while a window manager draws it: one that died
    // leaves its extents behind on a window it no longer frames.
    seen.frameless = !wm;
    if (wm)
        seen.publishedFrame = extentsSet;
    seen.drawnFrame = seen.publishedFrame ? seen.publishedFrame : drawnBy(frame, w, client.get(), wm, called);
    if (client)
        seen.confirmedSize = QSize(client->width, client->height);
    return seen;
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
