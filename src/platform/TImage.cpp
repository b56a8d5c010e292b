#include "platform/TImage.h"

#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Qt's geometry arithmetic overflows near the int limits; a box this far
// off the window is invisible anyway.
constexpr int kFarAway = 1 << 24;

int truncated(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

TImage::TImage(QWidget *parent, Flags flags) : QWidget(parent), m_flags(flags)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An opaque picture hides what lies beneath, so Qt need not paint it.
    if (!(flags & Transparent))
        setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::setPicture(const QString &resourcePath)
{
    m_path = resourcePath;
    m_pictureSize = QImageReader(resourcePath).size();
    m_scaled = QPixmap();
    update();
}

void TImage::setTop(int top)
{
    m_top = top;
    move(x(), std::clamp(top, -kFarAway, kFarAway));
}

QSize TImage::drawnSize(const QSize &picture, const QSize &box, Flags flags)
{
    const int w = picture.width(), h = picture.height();
    const int cw = box.width(), ch = box.height();
    if (w <= 0 || h <= 0)
        return {0, 0};
    const bool larger = w > cw || h > ch;
    if (!(flags & Stretch) && !((flags & Proportional) && larger))
        return picture;
    if (!(flags & Proportional))
        return box;
    const double a = double(w) / double(h);
    int dw, dh;
    if (w > h) {
        dw = cw;
        dh = truncated(cw / a);
        if (dh > ch) {
            dh = ch;
            dw = truncated(ch * a);
        }
    } else {
        dh = ch;
        dw = truncated(ch * a);
        if (dw > cw) {
            dw = cw;
            dh = truncated(cw / a);
        }
    }
    return {dw, dh};
}

bool TImage::isPrepared() const
{
    const QSize device = DrawnSize() * devicePixelRatioF();
    return m_scaled.isNull() ? device.isEmpty() : m_scaled.size() == device;
}

void TImage::prepare()
{
    if (m_path.isEmpty() || isPrepared())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize device = DrawnSize() * dpr;
    if (device.isEmpty())
        return;
    m_scaled = QPixmap::fromImage(decode(device));
    m_scaled.setDevicePixelRatio(dpr);
}

QImage TImage::decode(const QSize &deviceSize) const
{
    QImageReader reader(m_path);
    if (reader.format() == "jpeg") {
        // The JPEG decoder scales while decoding: the full-size picture
        // never exists in memory.
        reader.setScaledSize(deviceSize);
        return reader.read();
    }
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Transparency is all or nothing per pixel and goes by the palette
    // index: only the transparent index is see-through, black stays black.
    image = image.convertToFormat(m_flags & Transparent ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32);
    if (image.size() != deviceSize)
        image = image.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

void TImage::paintEvent(QPaintEvent *event)
{
    // Filling the pixmap cache is the only work done here; a covered
    // background is thereby never decoded until it is first seen.
    prepare();
    if (m_scaled.isNull())
        return;
    QPainter painter(this);
    const qreal dpr = m_scaled.devicePixelRatio();
    // Rectangle by rectangle: a flight step exposes a few small scattered
    // areas, and one copy of their bounding box through the clip costs
    // many times more than copying just them.
    for (const QRect &r : event->region()) {
        painter.drawPixmap(QRectF(r), m_scaled,
                           QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    }
}
