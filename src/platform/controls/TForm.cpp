/*
 * Keeps anchored controls in step with the client area and passes the window's show, resize, state
 * and native events on to the size hold, which reports back through signals. Each resize first
 * moves the controls, then tells the hold.
 */
#include "platform/controls/TForm.h"

#include "platform/controls/TTimer.h"
#include "platform/window/WindowSizeHold.h"
#include "platform/window/X11Window.h"

#include <QEvent>
#include <QPalette>
#include <QResizeEvent>

#include <utility>

TForm::TForm(QWidget *parent) : QWidget(parent), m_sizeHold(std::make_unique<WindowSizeHold>(this))
{
    connect(m_sizeHold.get(), &WindowSizeHold::windowLost, this, &TForm::windowLost);
}

// Defined here, where WindowSizeHold is a complete type, as the unique_ptr needs to delete it.
TForm::~TForm() = default;

// The design size has to be set before this, since the anchors are applied at once. Controls held
// only at left and top never move, so they are not recorded.
void TForm::place(QWidget *control, const QRect &stored, Anchors anchors)
{
    control->setGeometry(stored);
    if (anchors == akLeftTop)
        return;
    m_anchored.push_back({control, stored, anchors});
    applyAnchors(m_anchored.back());
}

// Works from the stored rectangle, not the current one, so repeated resizes add up no error. With
// the window 200 wider than the design, a control at left 700, width 80, moves to 900 if anchored
// right only; anchored on both sides it stays at 700 and becomes 280 wide.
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

void TForm::watchSize(TTimer *timer)
{
    connect(m_sizeHold.get(), &WindowSizeHold::checkDue, timer, &TTimer::poke);
    connect(m_sizeHold.get(), &WindowSizeHold::frameKnown, timer, &TTimer::tick);
}

void TForm::setVisible(bool visible)
{
    m_sizeHold->setVisible(visible);
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (const Anchored &a : std::as_const(m_anchored))
        applyAnchors(a);
    m_sizeHold->geometryChanged();
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_sizeHold->shown();
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        m_sizeHold->geometryChanged();
    if (event->type() == QEvent::PaletteChange)
        fillNativeBackground();
}

bool TForm::event(QEvent *event)
{
    // A new native window starts without the colour set on the old one.
    if (event->type() == QEvent::WinIdChange)
        fillNativeBackground();
    return QWidget::event(event);
}

// Between a new size and the first paint at it, the area the window
// gained shows the form's own colour, not what lies beneath.
void TForm::fillNativeBackground()
{
    // Unlike winId(), internalWinId() does not create a native window; it is 0 until there is one.
    if (internalWinId())
        X11Window::setBackground(internalWinId(), palette().color(QPalette::Window));
}

bool TForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // The hold only looks on: the base class decides whether the message is consumed.
    m_sizeHold->nativeEvent(eventType, message);
    return QWidget::nativeEvent(eventType, message, result);
}
