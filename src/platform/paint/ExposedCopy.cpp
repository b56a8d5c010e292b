#include "platform/paint/ExposedCopy.h"

#include <QPaintEngine>
#include <QTransform>

#include <cmath>
#include <cstring>
#include <vector>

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

// The image a painter paints into, where an opaque picture's rows can be
// written into it directly: no alpha, a format of the same pixels, no clip,
// opacity or mode of its own, and a transform that is a whole-pixel move at
// a whole pixel ratio (`scale`).
struct RowTarget
{
    QImage *image = nullptr;
    QPoint offset;
    int scale = 0;
};

RowTarget rowTarget(QPainter &painter, const QImage &picture)
{
    if (picture.isNull() || picture.hasAlphaChannel() || !painter.isActive()
        || painter.hasClipping() || painter.opacity() != 1.0
        || (painter.compositionMode() != QPainter::CompositionMode_SourceOver
            && painter.compositionMode() != QPainter::CompositionMode_Source)) {
        return {};
    }
    QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image) {
        return {};
    }
    QImage &target = *static_cast<QImage *>(engine->paintDevice());
    if (!takesRowsOf(target.format(), picture.format()))
        return {};
    const QTransform t = painter.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() < 1 || !isWhole(t.m11())
        || !isWhole(t.dx()) || !isWhole(t.dy())) {
        return {};
    }
    return {&target, QPoint(int(t.dx()), int(t.dy())), int(t.m11())};
}

// The bytes the painter paints into: an image being painted is never
// shared (Qt copies it for anyone who asks meanwhile).
uchar *rowOf(QImage &image, int y)
{
    return const_cast<uchar *>(image.constScanLine(y));
}

} // namespace

bool copyOpaqueRows(QPainter &painter, const QRegion &exposed, const QImage &picture)
{
    const RowTarget rows = rowTarget(painter, picture);
    if (!rows.image || rows.scale != picture.devicePixelRatio())
        return false;
    QImage &target = *rows.image;
    const int scale = rows.scale;
    const QPoint offset = rows.offset;
    const int bytesPerPixel = picture.depth() / 8;
    for (const QRect &r : exposed) {
        const QRect source =
            QRect(r.topLeft() * scale, r.size() * scale) & picture.rect()
            & target.rect().translated(-offset);
        if (source.isEmpty())
            continue;
        const qsizetype bytes = qsizetype(source.width()) * bytesPerPixel;
        for (int y = source.top(); y <= source.bottom(); ++y) {
            std::memcpy(rowOf(target, y + offset.y()) + qsizetype(source.left() + offset.x()) * bytesPerPixel,
                        picture.constScanLine(y) + qsizetype(source.left()) * bytesPerPixel, bytes);
        }
    }
    return true;
}

bool scaleOpaqueRows(QPainter &painter, const QRegion &exposed, const QImage &picture,
                     const QRect &target)
{
    const RowTarget rows = rowTarget(painter, picture);
    if (!rows.image || picture.depth() != 32 || target.isEmpty())
        return false;
    QImage &image = *rows.image;
    const int scale = rows.scale;
    const QRect box(target.topLeft() * scale, target.size() * scale);
    const qint64 w = picture.width(), h = picture.height();
    // The picture's pixel whose centre lies nearest to each pixel's centre
    // in the box, the same whichever part is repainted.
    const auto sourceOf = [](qint64 at, qint64 from, qint64 to) { return int(((2 * at + 1) * from) / (2 * to)); };
    std::vector<int> column(size_t(box.width()));
    for (int x = 0; x < box.width(); ++x)
        column[size_t(x)] = sourceOf(x, w, box.width());
    const QRect reachable = image.rect().translated(-rows.offset);
    for (const QRect &r : exposed) {
        const QRect area = QRect(r.topLeft() * scale, r.size() * scale) & box & reachable;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto *from = reinterpret_cast<const quint32 *>(
                picture.constScanLine(sourceOf(y - box.top(), h, box.height())));
            auto *to = reinterpret_cast<quint32 *>(rowOf(image, y + rows.offset.y())) + rows.offset.x();
            for (int x = area.left(); x <= area.right(); ++x)
                to[x] = from[column[size_t(x - box.left())]];
        }
    }
    return true;
}
