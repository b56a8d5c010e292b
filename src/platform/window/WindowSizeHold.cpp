#include "platform/window/WindowSizeHold.h"

#include "platform/window/ScaledWindow.h"
#include "platform/window/WindowCascade.h"
#include "platform/window/X11Window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Waiting for the window manager's frame before the first show.
constexpr int kFrameWaitMs = 200;
// Retries of an unconfirmed size: from 50 ms, doubling, for about 6 s in
// all; every new size of the window starts them anew.
constexpr int kFirstRetryMs = 50;
constexpr int kLastRetryMs = 3200;
// While the pointer holds a button down, a drag may be going on: the size
// is asked for once it is let go, which is looked for at this pace.
constexpr int kHeldPollMs = 50;

QSize times(const QSize &size, qreal scale)
{
    return {int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale))};
}

QSize inside(const QSize &outer, const QMargins &m)
{
    return {std::max(1, outer.width() - m.left() - m.right()), std::max(1, outer.height() - m.top() - m.bottom())};
}

// Where a window of outer size OUTER lies wholly in the free area FREE,
// as near AT as may be.
QPoint within(const QRect &free, const QPoint &at, const QSize &outer)
{
    return {std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - outer.width())),
            std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() + 1 - outer.height()))};
}

// The screen under the middle of a window of outer size OUTER at AT. Qt
// learns a moved window's screen only some time after the move: a window
// scaled for one screen and placed by Qt's stale idea on another could then
// be scaled back, and again, for ever.
QScreen *screenUnder(const QPoint &at, const QSize &outer, QScreen *otherwise)
{
    QScreen *on = QGuiApplication::screenAt(QRect(at, outer).center());
    return on ? on : otherwise;
}

// Moves the top-level WINDOW to AT, or as near as keeps its outer size
// OUTER on the free area of the screen ON: a window that changes scale
// where it stands could otherwise reach under a panel or off the screen,
// or onto a screen it was not sized for.
void moveOnScreen(QWidget *window, QScreen *on, const QPoint &at, const QSize &outer)
{
    if (on && window->screen() != on)
        window->setScreen(on);
    window->move(on ? within(on->availableGeometry(), at, outer) : at);
}

} // namespace

WindowSizeHold::WindowSizeHold(QWidget *window) : m_window(window)
{
    m_unconfirmed.setSingleShot(true);
    connect(&m_unconfirmed, &QTimer::timeout, this, [this] {
        m_retryDue = true;
        emit checkDue();
    });
}

WindowSizeHold::~WindowSizeHold()
{
    delete m_scaled;
}

void WindowSizeHold::setOuterHeight(int height)
{
    setOuterSize({m_outer.width(), height});
}

void WindowSizeHold::setOuterWidth(int width)
{
    setOuterSize({width, m_outer.height()});
}

void WindowSizeHold::setOuterSize(const QSize &outer)
{
    if (m_outer != outer) {
        m_outer = outer;
        checkFit();
    }
    if (m_outer.isEmpty())
        return; // the other edge is still to come
    if (m_scaled)
        hold(m_scaled, times(m_outer, m_scaled->scale()));
    else
        hold(m_window, m_outer);
}

// The frame known before WINDOW is mapped: right from the first frame
// where the window manager tells it in advance.
void WindowSizeHold::askFrameAhead(QWidget *window)
{
    if (!X11Window::available())
        return;
    window->winId();
    if (auto frame = X11Window::frameInAdvance(window->internalWinId(), kFrameWaitMs))
        m_frameAhead = frame;
}

QMargins WindowSizeHold::frameOf(const QWidget *window) const
{
    const WId id = window->internalWinId();
    if (X11Window::available() && id) {
        // Before the window is mapped only a frame published in advance
        // is known; the window manager has not put it in its frame yet.
        const X11Window::Look seen = X11Window::look(id);
        auto drawn = window->isVisible() ? seen.drawnFrame : seen.publishedFrame;
        if (!drawn && !window->isVisible())
            drawn = m_frameAhead;
        if (!drawn && seen.frameless)
            drawn = QMargins(); // nobody will frame it: mapped at the outer size
        return drawn ? *drawn / window->devicePixelRatioF() : m_designFrame;
    }
    // The frame from the platform window itself: frameGeometry() and
    // geometry() are brought up to date at different moments, and in a
    // storm of resizes their difference can be anything, even negative,
    // which once left the window stuck at a wrong size for good.
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

void WindowSizeHold::hold(QWidget *window, const QSize &outer)
{
    if (window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return; // the desktop's business
    if (X11Window::available() && window->internalWinId() && window->isVisible()) {
        holdX11(window, outer);
        return;
    }
    const QSize client = inside(outer, frameOf(window));
    if (client != window->size())
        window->resize(client);
}

void WindowSizeHold::holdX11(QWidget *window, const QSize &outer)
{
    const WId id = window->internalWinId();
    const qreal ratio = window->devicePixelRatioF();
    // Until the window manager publishes the frame it told in advance, that
    // one: the frame window it is still building says less (fluxbox adds
    // its bottom handle last).
    const X11Window::Look seen = X11Window::look(id);
    // A look in the middle of a resize can find the frame window not yet
    // at the window's new size, which tells no frame: the frame told last
    // stands for it. The design frame would ask for another size, and the
    // window would jump to it and back.
    if (seen.drawnFrame)
        m_drawnFrame = seen.drawnFrame;
    std::optional<QMargins> frame = seen.publishedFrame;
    if (!frame && m_frameAhead && !seen.frameless)
        frame = m_frameAhead;
    const QSize want = inside(times(outer, ratio), frame ? *frame : m_drawnFrame.value_or(m_designFrame * ratio));
    const QSize have = seen.confirmedSize;
    if (have == want) {
        forgetRequests();
        return;
    }
    // The desktop's drag decides while it lasts; the size is asked for
    // from where the drag leaves the window, which keeps its top-left.
    if (seen.pointerHeld) {
        m_unconfirmed.start(kHeldPollMs);
        return;
    }
    // Asked already from this very size: the desktop refused or has not
    // answered yet. Asking again at once on each of its notifications
    // would go round in circles with a desktop that keeps the window
    // smaller; ask when the next retry is due.
    if (have == m_refused && !m_retryDue)
        return;
    if (have != m_refused)
        m_retryDelay = 0;
    m_retryDue = false;
    m_refused = have;
    X11Window::requestSize(id, want);
    m_retryDelay = m_retryDelay ? m_retryDelay * 2 : kFirstRetryMs;
    if (m_retryDelay <= kLastRetryMs)
        m_unconfirmed.start(m_retryDelay);
}

// Requests made for one window mean nothing for the other (the view or
// the window itself) that takes its place.
void WindowSizeHold::forgetRequests()
{
    m_unconfirmed.stop();
    m_retryDelay = 0;
    m_retryDue = false;
    m_refused = QSize();
}

void WindowSizeHold::setVisible(bool visible)
{
    if (m_scaled || m_window->testAttribute(Qt::WA_DontShowOnScreen)) {
        m_window->QWidget::setVisible(visible); // shown through the scaled view
        return;
    }
    if (visible && !m_shownBefore && m_window->isWindow() && X11Window::available()) {
        askFrameAhead(m_window);
        emit frameKnown();
    }
    if (visible && !m_shownBefore && m_window->isWindow())
        WindowCascade::place(m_window);
    if (visible)
        m_shownBefore = true;
    const qreal scale = visible && m_window->isWindow() ? fitScale(m_window->screen()) : 1.0;
    if (scale < 1.0)
        showScaled(scale, m_window->screen());
    else
        m_window->QWidget::setVisible(visible);
}

// Screens without a player in front of them (offscreen, minimal) keep the
// design size whatever size they claim.
qreal WindowSizeHold::fitScale(const QScreen *on) const
{
    const QString platform = QGuiApplication::platformName();
    if (m_outer.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return 1.0;
    return on ? ScaledWindow::fitScale(on->availableGeometry().size(), m_outer) : 1.0;
}

// While the window manager takes a new window into its frame, the
// window's place can read as the frame's first one, the top left of the
// whole desktop, which may be another screen: a decision made on that
// would throw the window off the screen it was sized for. Its place is
// the desktop's once it is exposed; the decision waits for that.
bool WindowSizeHold::placeKnown()
{
    QWidget *window = m_scaled ? static_cast<QWidget *>(m_scaled) : m_window;
    QWindow *handle = window->windowHandle();
    if (!window->isVisible() || !handle || handle->isExposed())
        return true;
    handle->installEventFilter(this);
    return false;
}

bool WindowSizeHold::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
        watched->removeEventFilter(this);
        // Not inside the window's own expose handling: the check may
        // hide this very window.
        QMetaObject::invokeMethod(this, &WindowSizeHold::checkFit, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// The screen the window stands on, as far as its place tells.
QScreen *WindowSizeHold::shownOn() const
{
    const QWidget *window = m_scaled ? static_cast<const QWidget *>(m_scaled) : m_window;
    if (!window->isVisible())
        return window->screen();
    return screenUnder(window->pos(), window->frameGeometry().size(), window->screen());
}

// Scaled down while the screen under the window cannot hold the outer
// size, back at the design size, in a window of its own again, where it
// can. Each new window is placed wholly on the screen it was sized for, so
// that it stands where the choice was made and the choice holds.
void WindowSizeHold::checkFit()
{
    if (!placeKnown())
        return; // decided once the window is exposed
    QScreen *on = shownOn();
    const qreal scale = fitScale(on);
    if (m_scaled && scale >= 1.0) {
        const QPoint at = m_scaled->pos();
        ScaledWindow *view = std::exchange(m_scaled, nullptr);
        forgetRequests();
        view->release();
        view->hide();
        view->deleteLater();
        moveOnScreen(m_window, on, at, m_outer);
        m_window->show();
        return;
    }
    if (m_scaled) {
        m_scaled->setScale(scale);
        moveOnScreen(m_scaled, on, m_scaled->pos(), times(m_outer, scale));
        return;
    }
    if (scale < 1.0 && m_window->isWindow() && m_window->isVisible())
        showScaled(scale, on);
}

void WindowSizeHold::showScaled(qreal scale, QScreen *on)
{
    // Where the window already is, the scaled one takes its place; a
    // window not shown yet is placed by the desktop.
    const bool shown = m_window->isVisible();
    const QPoint at = m_window->pos();
    if (shown)
        m_window->QWidget::setVisible(false);
    m_scaled = new ScaledWindow(m_window, scale);
    forgetRequests();
    m_window->QWidget::setVisible(true);
    connect(m_scaled, &ScaledWindow::lost, this, &WindowSizeHold::windowLost);
    connect(m_scaled, &ScaledWindow::changed, this, [this] {
        emit checkDue();
        if (m_scaled)
            followScreen(m_scaled->screen());
        checkFit();
    });
    if (shown)
        moveOnScreen(m_scaled, on, at, times(m_outer, scale));
    else if (on)
        m_scaled->setScreen(on);
    askFrameAhead(m_scaled);
    hold(m_scaled, times(m_outer, scale));
    m_scaled->show();
}

void WindowSizeHold::screenChanged(QScreen *on)
{
    followScreen(on);
    checkFit();
}

// The screen's free area changes with its mode and with the desktop's
// panels; the window may then fit, or no longer fit.
void WindowSizeHold::followScreen(QScreen *on)
{
    if (on)
        connect(on, &QScreen::availableGeometryChanged, this, &WindowSizeHold::checkFit, Qt::UniqueConnection);
}

void WindowSizeHold::geometryChanged()
{
    emit checkDue();
}

void WindowSizeHold::shown()
{
    if (m_window->isWindow() && m_window->windowHandle())
        connect(m_window->windowHandle(), &QWindow::screenChanged, this, &WindowSizeHold::screenChanged,
                Qt::UniqueConnection);
    followScreen(m_window->screen());
    emit checkDue();
}

void WindowSizeHold::nativeEvent(const QByteArray &eventType, void *message)
{
    if (X11Window::changesWindow(eventType, message, m_window->internalWinId()))
        emit checkDue();
    if (X11Window::destroyed(eventType, message, m_window->internalWinId()))
        emit windowLost();
}
