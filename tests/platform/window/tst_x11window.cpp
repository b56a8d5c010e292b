#include "platform/window/X11Window.h"

#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Each level of frame puts the window it holds at this offset and is this
// much larger than it.
const QMargins kLevel(4, 20, 4, 6);
const QSize kClient(300, 200);
const QMargins kExtents(1, 20, 1, 5);
// What weston's manager draws around a window, and the shadow around that.
const QMargins kWestonFrame(6, 27, 6, 6);
const int kWestonShadow = 32;

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Everything the server has done for C is seen by any other client.
void sync(xcb_connection_t *c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// A window manager played on a connection of its own: a check window on
// one screen's root, frame windows around a client window, extents
// published on it. Everything it made goes with it.
class FakeDesktop
{
public:
    explicit FakeDesktop(xcb_connection_t *c) : m_c(c) {}
    ~FakeDesktop()
    {
        for (xcb_window_t root : m_roots)
            xcb_delete_property(m_c, root, atom(m_c, "_NET_SUPPORTING_WM_CHECK"));
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
            xcb_destroy_window(m_c, *it);
        for (xcb_colormap_t colormap : m_colormaps)
            xcb_free_colormap(m_c, colormap);
        sync(m_c);
    }

    xcb_window_t root(int screen) const
    {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_c));
        for (int i = 0; i < screen; ++i)
            xcb_screen_next(&it);
        return it.data->root;
    }

    xcb_window_t window(xcb_window_t parent, const QRect &r, uint16_t border = 0)
    {
        const xcb_window_t w = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, parent, int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                          uint16_t(r.height()), border, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
                          nullptr);
        m_windows.push_back(w);
        return w;
    }

    void name(xcb_window_t on, xcb_window_t check)
    {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, on, atom(m_c, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW,
                            32, 1, &check);
    }

    // A manager on SCREEN; a dead one left its check window's name on the
    // root, and the window is gone.
    void runManager(int screen, bool alive, const QByteArray &wmName = "Test WM")
    {
        const xcb_window_t r = root(screen);
        m_roots.push_back(r);
        const xcb_window_t check = window(r, QRect(-10, -10, 1, 1));
        name(r, check);
        if (!alive) {
            xcb_destroy_window(m_c, check);
            return;
        }
        name(check, check);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, check, atom(m_c, "_NET_WM_NAME"), atom(m_c, "UTF8_STRING"),
                            8, uint32_t(wmName.size()), wmName.constData());
    }

    // The client window on the first screen inside a frame window as
    // weston's manager makes it: of depth 32, with FRAME drawn inside a
    // shadow of width SHADOW, its size that of a client of size FRAMEDFOR
    // (which a resize may not have reached yet). Nothing without a visual
    // of depth 32.
    xcb_window_t westonClient(const QMargins &frame, int shadow, const QSize &framedFor)
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        xcb_visualid_t argb = XCB_NONE;
        for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem && argb == XCB_NONE; xcb_depth_next(&d)) {
            if (d.data->depth == 32 && xcb_depth_visuals_length(d.data) > 0)
                argb = xcb_depth_visuals(d.data)->visual_id;
        }
        if (argb == XCB_NONE)
            return XCB_NONE;
        const xcb_colormap_t colormap = xcb_generate_id(m_c);
        xcb_create_colormap(m_c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, argb);
        m_colormaps.push_back(colormap);
        const QMargins outer = frame + QMargins(shadow, shadow, shadow, shadow);
        const QSize size = framedFor.grownBy(outer);
        const xcb_window_t holder = xcb_generate_id(m_c);
        const uint32_t frameValues[] = {0, colormap}; // border pixel, colormap
        xcb_create_window(m_c, 32, holder, screen->root, 100, 100, uint16_t(size.width()), uint16_t(size.height()),
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, argb, XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, frameValues);
        m_windows.push_back(holder);
        const xcb_window_t w = xcb_generate_id(m_c);
        const uint32_t clientValues[] = {0, screen->default_colormap};
        xcb_create_window(m_c, screen->root_depth, w, holder, int16_t(outer.left()), int16_t(outer.top()),
                          uint16_t(kClient.width()), uint16_t(kClient.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, clientValues);
        m_windows.push_back(w);
        return w;
    }

    // The client window on SCREEN inside LEVELS frame windows, the
    // outermost with an X border of BORDER.
    xcb_window_t client(int screen, int levels, int border)
    {
        QSize size = kClient;
        for (int i = 0; i < levels; ++i)
            size = size.grownBy(kLevel);
        xcb_window_t parent = root(screen);
        QPoint at(100, 100);
        for (int i = 0; i < levels; ++i) {
            parent = window(parent, QRect(at, size), i == 0 ? uint16_t(border) : uint16_t(0));
            size = size.shrunkBy(kLevel);
            at = QPoint(kLevel.left(), kLevel.top());
        }
        return window(parent, QRect(at, kClient));
    }

    void publish(xcb_window_t on, const QMargins &m)
    {
        const uint32_t v[] = {uint32_t(m.left()), uint32_t(m.right()), uint32_t(m.top()), uint32_t(m.bottom())};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, on, atom(m_c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32,
                            4, v);
    }

private:
    xcb_connection_t *m_c;
    std::vector<xcb_window_t> m_windows;
    std::vector<xcb_window_t> m_roots;
    std::vector<xcb_colormap_t> m_colormaps;
};

} // namespace

Q_DECLARE_METATYPE(std::optional<QMargins>)

class TestX11Window : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void look_data();
    void look();
    void westonFrame_data();
    void westonFrame();

private:
    xcb_connection_t *m_c = nullptr;
    int m_screens = 0;
};

void TestX11Window::initTestCase()
{
    if (!X11Window::available())
        QSKIP("needs the xcb platform on an X server");
    m_c = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(m_c));
    m_screens = xcb_setup_roots_length(xcb_get_setup(m_c));
}

void TestX11Window::cleanupTestCase()
{
    if (m_c)
        xcb_disconnect(m_c);
}

void TestX11Window::look_data()
{
    QTest::addColumn<int>("screen");   // where the window lies
    QTest::addColumn<int>("wmScreen"); // where a manager runs, -1 nowhere
    QTest::addColumn<bool>("wmAlive");
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("border");
    QTest::addColumn<bool>("extentsSet");
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<std::optional<QMargins>>("published");
    QTest::addColumn<std::optional<QMargins>>("drawn");
    const std::optional<QMargins> none;
    const QMargins one = kLevel;
    QTest::newRow("no manager, no frame: none") << 0 << -1 << false << 0 << 0 << false << true << none
                                                << std::optional(QMargins());
    QTest::newRow("no manager: extents left on the window do not count")
        << 0 << -1 << false << 0 << 0 << true << true << none << std::optional(QMargins());
    QTest::newRow("a running manager's frame window") << 0 << 0 << true << 1 << 0 << false << false << none
                                                      << std::optional(one);
    QTest::newRow("published extents win over the frame window")
        << 0 << 0 << true << 1 << 0 << true << false << std::optional(kExtents) << std::optional(kExtents);
    QTest::newRow("frame windows in frame windows count to the outermost")
        << 0 << 0 << true << 2 << 0 << false << false << none << std::optional(one + one);
    QTest::newRow("the frame window's X border is frame")
        << 0 << 0 << true << 1 << 2 << false << false << none << std::optional(one + QMargins(2, 2, 2, 2));
    QTest::newRow("managed, not in a frame yet: not known") << 0 << 0 << true << 0 << 0 << false << false << none
                                                            << none;
    QTest::newRow("a dead manager's extents do not count")
        << 0 << 0 << false << 1 << 0 << true << true << none << std::optional(one);
    QTest::newRow("second screen, its own manager") << 1 << 1 << true << 1 << 0 << true << false
                                                    << std::optional(kExtents) << std::optional(kExtents);
    QTest::newRow("second screen, a manager only on the first")
        << 1 << 0 << true << 1 << 0 << true << true << none << std::optional(one);
    QTest::newRow("first screen, a manager only on the second")
        << 0 << 1 << true << 0 << 0 << false << true << none << std::optional(QMargins());
}

// One look tells what the server and the manager say of the window, on
// whichever screen it lies, however deep its frame.
void TestX11Window::look()
{
    QFETCH(int, screen);
    QFETCH(int, wmScreen);
    QFETCH(bool, wmAlive);
    QFETCH(int, levels);
    QFETCH(int, border);
    QFETCH(bool, extentsSet);
    QFETCH(bool, frameless);
    QFETCH(std::optional<QMargins>, published);
    QFETCH(std::optional<QMargins>, drawn);
    if (std::max(screen, wmScreen) >= m_screens)
        QSKIP("needs an X server with two screens");

    FakeDesktop desktop(m_c);
    if (wmScreen >= 0)
        desktop.runManager(wmScreen, wmAlive);
    const xcb_window_t client = desktop.client(screen, levels, border);
    if (extentsSet)
        desktop.publish(client, kExtents);
    sync(m_c);

    const X11Window::Look seen = X11Window::look(WId(client));
    QCOMPARE(seen.frameless, frameless);
    QCOMPARE(seen.publishedFrame, published);
    QCOMPARE(seen.drawnFrame, drawn);
    QCOMPARE(seen.confirmedSize, kClient);
    QVERIFY(!seen.pointerHeld); // nobody holds a button here
}

void TestX11Window::westonFrame_data()
{
    QTest::addColumn<QSize>("framedFor"); // the client size the frame window has reached
    QTest::addColumn<std::optional<QMargins>>("drawn");
    QTest::newRow("the frame weston draws inside its shadow") << kClient << std::optional(kWestonFrame);
    QTest::newRow("frame window still at a larger size: not known")
        << kClient + QSize(121, 40) << std::optional<QMargins>();
    QTest::newRow("frame window still at a smaller size: not known")
        << kClient - QSize(20, 10) << std::optional<QMargins>();
    QTest::newRow("frame window a little wider only: not known")
        << kClient + QSize(4, 0) << std::optional<QMargins>();
}

// weston's manager publishes no extents: its frame is measured on its
// frame window, which lags behind the window in a resize; a measure taken
// then would ask for a wrong size.
void TestX11Window::westonFrame()
{
    QFETCH(QSize, framedFor);
    QFETCH(std::optional<QMargins>, drawn);
    FakeDesktop desktop(m_c);
    desktop.runManager(0, true, "Weston WM");
    const xcb_window_t client = desktop.westonClient(kWestonFrame, kWestonShadow, framedFor);
    if (client == XCB_NONE)
        QSKIP("needs an X server with a visual of depth 32");
    sync(m_c);

    const X11Window::Look seen = X11Window::look(WId(client));
    QCOMPARE(seen.publishedFrame, std::optional<QMargins>());
    QCOMPARE(seen.drawnFrame, drawn);
}

QTEST_MAIN(TestX11Window)
#include "tst_x11window.moc"
