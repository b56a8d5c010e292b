#pragma once

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QRegion>

#include <type_traits>

// Copies the exposed rectangles of an opaque picture of the painter's own
// pixel grid straight into the image the painter paints on, row by row:
// the pixels Qt's own blit of that picture would give, without the clip
// per rectangle that a draw needs and that costs more than copying a small
// rectangle. `exposed` must lie within what the painter may paint (its
// paint event's region). False, with nothing drawn, where the image cannot
// take the rows as they are: a picture with alpha or of another format, a
// transform other than a whole-pixel move at the picture's pixel ratio, a
// clip, an opacity or a mode of its own, or a painter that does not paint
// into an image alone.
bool copyOpaqueRows(QPainter &painter, const QRegion &exposed, const QImage &picture);

// Copies the exposed area of a widget from a picture of the widget's own
// size (at its pixel ratio). Rectangle by rectangle, each clipped to
// itself where the rows cannot be copied: a repaint exposes a few small
// scattered areas, and a copy through a clip of several rectangles takes
// Qt's general (and threaded) path, ten times slower.
template <typename Picture>
void copyExposed(QPainter &painter, const QRegion &exposed, const Picture &picture)
{
    static_assert(std::is_same_v<Picture, QImage> || std::is_same_v<Picture, QPixmap>);
    if constexpr (std::is_same_v<Picture, QImage>) {
        if (copyOpaqueRows(painter, exposed, picture))
            return;
    } else {
        // A pixmap here holds its image: this shares it, copying nothing.
        if (copyOpaqueRows(painter, exposed, picture.toImage()))
            return;
    }
    const qreal dpr = picture.devicePixelRatio();
    for (const QRect &r : exposed) {
        painter.setClipRect(r);
        const QRectF source(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr);
        if constexpr (std::is_same_v<Picture, QImage>)
            painter.drawImage(QRectF(r), picture, source);
        else
            painter.drawPixmap(QRectF(r), picture, source);
    }
    painter.setClipping(false);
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
