#include "platform/OuterSizeHold.h"

#include "platform/X11Window.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Retries of an unconfirmed size: from 50 ms, doubling, for about 6 s in
// all; every new size of the window starts them anew.
constexpr int kFirstRetryMs = 50;
constexpr int kLastRetryMs = 3200;
// While the pointer holds a button down, a drag may be going on: the size
// is asked for once it is let go, which is looked for at this pace.
constexpr int kHeldPollMs = 50;

QSize scaled(const QSize &size, qreal ratio)
{
    return {int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio))};
}

QSize inside(const QSize &outer, const QMargins &m)
{
    return {std::max(1, outer.width() - m.left() - m.right()), std::max(1, outer.height() - m.top() - m.bottom())};
}

} // namespace

OuterSizeHold::OuterSizeHold(QWidget *window) : QObject(window), m_window(window)
{
    m_unconfirmed.setSingleShot(true);
    connect(&m_unconfirmed, &QTimer::timeout, this, [this] {
        m_retryDue = true;
        emit retryDue();
    });
}

QMargins OuterSizeHold::frameOf(const QWidget *window)
{
    const WId id = window->internalWinId();
    if (X11Window::available() && id) {
        // Before the window is mapped only a frame published in advance
        // is known; the window manager has not put it in its frame yet.
        auto drawn = window->isVisible() ? X11Window::drawnFrame(id) : X11Window::publishedFrame(id);
        if (!drawn && X11Window::frameless(id))
            drawn = QMargins(); // nobody will frame it: mapped at the outer size
        return drawn ? *drawn / window->devicePixelRatioF() : kDesignFrame;
    }
    // The frame from the platform window itself: frameGeometry() and
    // geometry() are brought up to date at different moments, and in a
    // storm of resizes their difference can be anything, even negative,
    // which once left the window stuck at a wrong size for good.
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

void OuterSizeHold::hold(const QSize &outer)
{
    if (m_window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return; // the desktop's business
    if (X11Window::available() && m_window->internalWinId() && m_window->isVisible()) {
        holdX11(outer);
        return;
    }
    const QSize client = inside(outer, frameOf(m_window));
    if (client != m_window->size())
        m_window->resize(client);
}

void OuterSizeHold::holdX11(const QSize &outer)
{
    const WId id = m_window->internalWinId();
    const qreal ratio = m_window->devicePixelRatioF();
    const QSize want = inside(scaled(outer, ratio), X11Window::drawnFrame(id).value_or(kDesignFrame * ratio));
    const QSize have = X11Window::confirmedSize(id);
    if (have == want) {
        m_unconfirmed.stop();
        m_retryDelay = 0;
        m_refused = QSize();
        return;
    }
    // The desktop's drag decides while it lasts; the size is asked for
    // from where the drag leaves the window, which keeps its top-left.
    if (X11Window::pointerHeld(id)) {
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
