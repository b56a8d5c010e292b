#include "platform/TForm.h"

#include "platform/TTimer.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWindow>

#include <algorithm>

TForm::TForm(QWidget *parent) : QWidget(parent) {}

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
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // The frame from the platform window itself: frameGeometry() and
    // geometry() are brought up to date at different moments, and in a
    // storm of resizes their difference can be anything, even negative,
    // which once left the window stuck at a wrong size for good.
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize client(std::max(1, width - m.left() - m.right()), std::max(1, height - m.top() - m.bottom()));
    if (client != size())
        resize(client);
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
    pokeSizeWatch();
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        pokeSizeWatch();
}

void TForm::pokeSizeWatch()
{
    if (m_sizeWatch)
        m_sizeWatch->poke();
}
