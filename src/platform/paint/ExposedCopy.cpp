#include "platform/paint/ExposedCopy.h"

#include <QPaintEngine>
#include <QTransform>

#include <cmath>
#include <cstring>

namespace {

// Formats whose pixels an opaque picture's rows are, bit for bit.
bool takesRowsOf(QImage::Format target, QImage::Format source)
{
    if (target == source)
        return true;
    // An opaque 32-bit pixel is 0xffRRGGBB in each of these.
    const auto is32 = [](QImage::Format f) {
        return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32
               || f == QImage::Format_ARGB32_Premultiplied;
    };
    return source == QImage::Format_RGB32 && is32(target);
}

bool isWhole(qreal v)
{
    return v == std::round(v);
}

} // namespace

bool copyOpaqueRows(QPainter &painter, const QRegion &exposed, const QImage &picture)
{
    if (picture.isNull() || picture.hasAlphaChannel() || !painter.isActive()
        || painter.hasClipping() || painter.opacity() != 1.0
        || (painter.compositionMode() != QPainter::CompositionMode_SourceOver
            && painter.compositionMode() != QPainter::CompositionMode_Source)) {
        return false;
    }
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image) {
        return false;
    }
    QImage &target = *static_cast<QImage *>(engine->paintDevice());
    if (!takesRowsOf(target.format(), picture.format()))
        return false;
    const qreal dpr = picture.devicePixelRatio();
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr || !isWhole(dpr)
        || !isWhole(t.dx()) || !isWhole(t.dy())) {
        return false;
    }
    const int scale = int(dpr);
    const QPoint offset(int(t.dx()), int(t.dy()));
    const int bytesPerPixel = picture.depth() / 8;
    for (const QRect &r : exposed) {
        const QRect source =
            QRect(r.topLeft() * scale, r.size() * scale) & picture.rect()
            & target.rect().translated(-offset);
        if (source.isEmpty())
            continue;
        const qsizetype bytes = qsizetype(source.width()) * bytesPerPixel;
        for (int y = source.top(); y <= source.bottom(); ++y) {
            // The bytes the painter paints into: an image being painted is
            // never shared (Qt copies it for anyone who asks meanwhile).
            auto *row = const_cast<uchar *>(target.constScanLine(y + offset.y()));
            std::memcpy(row + qsizetype(source.left() + offset.x()) * bytesPerPixel,
                        picture.constScanLine(y) + qsizetype(source.left()) * bytesPerPixel, bytes);
        }
    }
    return true;
}
