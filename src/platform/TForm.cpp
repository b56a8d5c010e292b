#include "platform/TForm.h"

#include "platform/ScaledWindow.h"
#include "platform/TTimer.h"
#include "platform/X11Window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Retries of an unconfirmed size: from 50 ms, doubling, for about 6 s in
// all; every new size of the window starts them anew.
constexpr int kFirstRetryMs = 50;
constexpr int kLastRetryMs = 3200;
// Waiting for the window manager's frame before the first show.
constexpr int kFrameWaitMs = 200;

QSize scaled(const QSize &size, qreal ratio)
{
    return {int(std::lround(size.width() * ratio)), int(std::lround(size.height() * ratio))};
}

} // namespace

TForm::TForm(QWidget *parent) : QWidget(parent)
{
    m_unconfirmed.setSingleShot(true);
    connect(&m_unconfirmed, &QTimer::timeout, this, [this] {
        m_retryDue = true;
        pokeSizeWatch();
    });
}

TForm::~TForm()
{
    delete m_scaled;
}

void TForm::place(QWidget *control, const QRect &stored, Anchors anchors)
{
    control->setGeometry(stored);
    if (anchors == akLeftTop)
        return;
    m_anchored.push_back({control, stored, anchors});
    applyAnchors(m_anchored.back());
}

void TForm::applyAnchors(const Anchored &a) const
{
    const int dx = width() - m_designSize.width();
    const int dy = height() - m_designSize.height();
    QRect r = a.stored;
    if (a.anchors & Anchor::Right) {
        if (a.anchors & Anchor::Left)
            r.setWidth(r.width() + dx);
        else
            r.moveLeft(r.left() + dx);
    }
    if (a.anchors & Anchor::Bottom) {
        if (a.anchors & Anchor::Top)
            r.setHeight(r.height() + dy);
        else
            r.moveTop(r.top() + dy);
    }
    if (a.control->geometry() != r)
        a.control->setGeometry(r);
}

bool TForm::leftToTheDesktop() const
{
    return windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
}

void TForm::setOuterSize(int width, int height)
{
    if (m_outer != QSize(width, height)) {
        m_outer = {width, height};
        checkFit();
    }
    if (m_scaled) {
        m_scaled->holdOuterSize(m_outer);
        return;
    }
    if (leftToTheDesktop())
        return;
    if (X11Window::available() && internalWinId() && isVisible()) {
        holdX11Size({width, height});
        return;
    }
    const QMargins m = frame();
    const QSize client(std::max(1, width - m.left() - m.right()), std::max(1, height - m.top() - m.bottom()));
    if (client != size())
        resize(client);
}

QMargins TForm::frameOf(const QWidget *window)
{
    const WId id = window->internalWinId();
    if (X11Window::available() && id) {
        // Before the window is mapped only a frame published in advance
        // is known; the window manager has not put it in its frame yet.
        const auto drawn = window->isVisible() ? X11Window::drawnFrame(id) : X11Window::publishedFrame(id);
        return drawn ? *drawn / window->devicePixelRatioF() : kDesignFrame;
    }
    // The frame from the platform window itself: frameGeometry() and
    // geometry() are brought up to date at different moments, and in a
    // storm of resizes their difference can be anything, even negative,
    // which once left the window stuck at a wrong size for good.
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

// On X11 the size is compared with what the server has, not with what Qt
// last asked for, and asked for directly: a request the window manager
// dropped would otherwise leave Qt believing a size the window does not
// have, painting only part of it.
void TForm::holdX11Size(const QSize &outer)
{
    const qreal ratio = devicePixelRatioF();
    const QMargins m = X11Window::drawnFrame(internalWinId()).value_or(kDesignFrame * ratio);
    const QSize outerPixels = scaled(outer, ratio);
    const QSize want(std::max(1, outerPixels.width() - m.left() - m.right()),
                     std::max(1, outerPixels.height() - m.top() - m.bottom()));
    const QSize have = X11Window::confirmedSize(internalWinId());
    if (have == want) {
        m_unconfirmed.stop();
        m_retryDelay = 0;
        m_refused = QSize();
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
    X11Window::requestSize(internalWinId(), want);
    m_retryDelay = m_retryDelay ? m_retryDelay * 2 : kFirstRetryMs;
    if (m_retryDelay <= kLastRetryMs)
        m_unconfirmed.start(m_retryDelay);
}

void TForm::setVisible(bool visible)
{
    if (m_scaled || testAttribute(Qt::WA_DontShowOnScreen)) {
        QWidget::setVisible(visible); // shown through the scaled window
        return;
    }
    if (visible && !m_shownBefore && isWindow() && X11Window::available()) {
        // The frame known before the window is mapped: right from the
        // first frame where the window manager tells it in advance.
        winId();
        X11Window::requestFrameExtents(internalWinId(), kFrameWaitMs);
        if (m_sizeWatch)
            m_sizeWatch->tick();
    }
    if (visible)
        m_shownBefore = true;
    const qreal scale = visible && isWindow() ? fitScale() : 1.0;
    if (scale < 1.0)
        showScaled(scale);
    else
        QWidget::setVisible(visible);
}

// Screens without a player in front of them (offscreen, minimal) keep the
// design size whatever size they claim.
qreal TForm::fitScale() const
{
    const QString platform = QGuiApplication::platformName();
    if (m_outer.isEmpty() || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return 1.0;
    const QScreen *on = m_scaled ? m_scaled->screen() : screen();
    return on ? ScaledWindow::fitScale(on->availableGeometry().size(), m_outer) : 1.0;
}

// Scaled down while the screen cannot hold the outer size, back at the
// design size, in a window of its own again, where it can.
void TForm::checkFit()
{
    const qreal scale = fitScale();
    if (m_scaled && scale >= 1.0) {
        const QPoint at = m_scaled->pos();
        ScaledWindow *view = std::exchange(m_scaled, nullptr);
        view->release();
        view->hide();
        view->deleteLater();
        move(at);
        show();
        return;
    }
    if (m_scaled) {
        m_scaled->setScale(scale);
        return;
    }
    if (scale < 1.0 && isWindow() && isVisible())
        showScaled(scale);
}

void TForm::showScaled(qreal scale)
{
    // Where the window already is, the scaled one takes its place; a
    // window not shown yet is placed by the desktop.
    const bool shown = isVisible();
    const QPoint at = pos();
    if (shown)
        QWidget::setVisible(false);
    m_scaled = new ScaledWindow(this, scale);
    QWidget::setVisible(true);
    connect(m_scaled, &ScaledWindow::changed, this, [this] {
        pokeSizeWatch();
        checkFit();
    });
    if (shown)
        m_scaled->move(at);
    m_scaled->holdOuterSize(m_outer);
    m_scaled->show();
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Anchored &a : std::as_const(m_anchored))
        applyAnchors(a);
    pokeSizeWatch();
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (isWindow() && windowHandle())
        connect(windowHandle(), &QWindow::screenChanged, this, &TForm::checkFit, Qt::UniqueConnection);
    pokeSizeWatch();
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        pokeSizeWatch();
}

bool TForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    if (X11Window::changesWindow(eventType, message, internalWinId()))
        pokeSizeWatch();
    return QWidget::nativeEvent(eventType, message, result);
}

void TForm::pokeSizeWatch()
{
    if (m_sizeWatch)
        m_sizeWatch->poke();
}
