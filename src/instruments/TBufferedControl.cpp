/*
 * Reports a changed pixel ratio, font or size through pictureOutdated(); painting first lets
 * preparePicture() draw, then copies the exposed region from the picture.
 */
#include "instruments/TBufferedControl.h"

#include "platform/paint/ExposedCopy.h"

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
    // A picture already drawn at this size and ratio is kept, so a resize event arriving after
    // such a drawing costs no second one.
    if (m_picture.deviceIndependentSize().toSize() != size()
        || m_picture.devicePixelRatio() != devicePixelRatioF()) {
        pictureOutdated();
    }
}

void TBufferedControl::paintEvent(QPaintEvent *event)
{
    preparePicture();
    QPainter p(this);
    copyExposed(p, event->region(), m_picture);
}
