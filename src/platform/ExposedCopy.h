#pragma once

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QRegion>

#include <type_traits>

// Copies the exposed area of a widget from a picture of the widget's own
// size (at its pixel ratio). Rectangle by rectangle, each clipped to
// itself: a repaint exposes a few small scattered areas, and a copy through
// a clip of several rectangles takes Qt's general (and threaded) path, ten
// times slower.
template <typename Picture>
void copyExposed(QPainter &painter, const QRegion &exposed, const Picture &picture)
{
    static_assert(std::is_same_v<Picture, QImage> || std::is_same_v<Picture, QPixmap>);
    const qreal dpr = picture.devicePixelRatio();
    for (const QRect &r : exposed) {
        painter.setClipRect(r);
        const QRectF source(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr);
        if constexpr (std::is_same_v<Picture, QImage>)
            painter.drawImage(QRectF(r), picture, source);
        else
            painter.drawPixmap(QRectF(r), picture, source);
    }
}

// The same for a picture of another size, shown scaled into `target` for a
// moment until the picture of the right size is ready.
inline void scaleExposed(QPainter &painter, const QRegion &exposed, const QImage &picture,
                         const QRect &target)
{
    if (target.isEmpty())
        return;
    const qreal sx = qreal(picture.width()) / target.width();
    const qreal sy = qreal(picture.height()) / target.height();
    for (const QRect &exposedRect : exposed) {
        const QRect r = exposedRect & target;
        if (r.isEmpty())
            continue;
        painter.setClipRect(r);
        const QRectF source((r.left() - target.left()) * sx, (r.top() - target.top()) * sy,
                            r.width() * sx, r.height() * sy);
        painter.drawImage(QRectF(r), picture, source);
    }
}
