#pragma once

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QRegion>

#include <cmath>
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

// The same for a picture of another size, shown scaled into `target` (in
// the painter's coordinates): each pixel takes the picture's pixel nearest
// to it, found the same way whichever part is repainted, so that a repaint
// of a part shows just what a repaint of the whole does (Qt's own scaled
// draw through a clip shifts some columns by a pixel). No smoothing: it is
// drawn only for a moment, and costs about what a copy does.
bool scaleOpaqueRows(QPainter &painter, const QRegion &exposed, const QImage &picture,
                     const QRect &target);

// At a fractional pixel ratio a device pixel on the edge of a logical
// rectangle belongs partly to its neighbour: Qt may repaint it with either,
// while a clip to the logical rectangle alone leaves it out, and a sprite
// that went away stays there as a line. Grown by a logical pixel, the
// exposed area reaches every device pixel of the repaint (the paint
// event's own clip keeps the rest); at a whole ratio it is as given.
inline QRegion withSharedPixels(const QRegion &exposed, qreal dpr)
{
    if (dpr == std::floor(dpr))
        return exposed;
    QRegion grown;
    for (const QRect &r : exposed)
        grown += r.adjusted(-1, -1, 1, 1);
    return grown;
}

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
    for (const QRect &r : withSharedPixels(exposed, dpr)) {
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
    if (target.isEmpty() || scaleOpaqueRows(painter, exposed, picture, target))
        return;
    const qreal sx = qreal(picture.width()) / target.width();
    const qreal sy = qreal(picture.height()) / target.height();
    for (const QRect &exposedRect : withSharedPixels(exposed, painter.device()->devicePixelRatioF())) {
        const QRect r = exposedRect & target;
        if (r.isEmpty())
            continue;
        painter.setClipRect(r);
        const QRectF source((r.left() - target.left()) * sx, (r.top() - target.top()) * sy,
                            r.width() * sx, r.height() * sy);
        painter.drawImage(QRectF(r), picture, source);
    }
    painter.setClipping(false);
}
