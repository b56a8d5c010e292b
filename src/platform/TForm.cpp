#include "platform/TForm.h"

#include "platform/OuterSizeHold.h"
#include "platform/ScaledWindow.h"
#include "platform/TTimer.h"
#include "platform/WindowCascade.h"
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

// Waiting for the window manager's frame before the first show.
constexpr int kFrameWaitMs = 200;

// Where a window of outer size OUTER lies wholly in the free area FREE,
// as near AT as may be.
QPoint within(const QRect &free, const QPoint &at, const QSize &outer)
{
    return {std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - outer.width())),
            std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() + 1 - outer.height()))};
}

// Moves the top-level WINDOW to AT, or as near as keeps its outer size
// OUTER on its screen's free area: a window that changes scale where it
// stands could otherwise reach under a panel or off the screen.
void moveOnScreen(QWidget *window, const QPoint &at, const QSize &outer)
{
    const QScreen *on = window->screen();
    window->move(on ? within(on->availableGeometry(), at, outer) : at);
}

QSize times(const QSize &size, qreal scale)
{
    return {int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale))};
}

} // namespace

TForm::TForm(QWidget *parent) : QWidget(parent), m_hold(new OuterSizeHold(this))
{
    connect(m_hold, &OuterSizeHold::retryDue, this, &TForm::pokeSizeWatch);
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

void TForm::setOuterSize(int width, int height)
{
    if (m_outer != QSize(width, height)) {
        m_outer = {width, height};
        checkFit();
    }
    if (m_scaled)
        m_scaled->holdOuterSize(m_outer);
    else
        m_hold->hold(m_outer);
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
    if (visible && !m_shownBefore && isWindow())
        WindowCascade::place(this);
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
        moveOnScreen(this, at, m_outer);
        show();
        return;
    }
    if (m_scaled) {
        m_scaled->setScale(scale);
        moveOnScreen(m_scaled, m_scaled->pos(), times(m_outer, scale));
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
        if (m_scaled)
            followScreen(m_scaled->screen());
        checkFit();
    });
    if (shown)
        moveOnScreen(m_scaled, at, times(m_outer, scale));
    m_scaled->holdOuterSize(m_outer);
    m_scaled->show();
}

void TForm::screenChanged(QScreen *on)
{
    followScreen(on);
    checkFit();
}

// The screen's free area changes with its mode and with the desktop's
// panels; the window may then fit, or no longer fit.
void TForm::followScreen(QScreen *on)
{
    if (on)
        connect(on, &QScreen::availableGeometryChanged, this, &TForm::checkFit, Qt::UniqueConnection);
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
        connect(windowHandle(), &QWindow::screenChanged, this, &TForm::screenChanged, Qt::UniqueConnection);
    followScreen(screen());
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
