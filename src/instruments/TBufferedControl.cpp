#include "instruments/TBufferedControl.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

bool TBufferedControl::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    // Moving to a screen of another pixel ratio needs a sharper picture.
    if (event->type() == QEvent::ScreenChangeInternal
        && devicePixelRatioF() != m_picture.devicePixelRatio()) {
        pictureOutdated();
    }
    return result;
}

void TBufferedControl::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        pictureOutdated();
}

void TBufferedControl::resizeEvent(QResizeEvent *)
{
    if (m_picture.deviceIndependentSize().toSize() != size()
        || m_picture.devicePixelRatio() != devicePixelRatioF()) {
        pictureOutdated();
    }
}

void TBufferedControl::paintEvent(QPaintEvent *event)
{
    preparePicture();
    QPainter p(this);
    const qreal dpr = m_picture.devicePixelRatio();
    // Rectangle by rectangle, each clipped to itself: a copy through a
    // clip of several rectangles takes Qt's much slower general path.
    for (const QRect &r : event->region()) {
        p.setClipRect(r);
        p.drawPixmap(QRectF(r), m_picture,
                     QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    }
}
