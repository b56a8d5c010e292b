#include "platform/controls/TImage.h"

#include "platform/paint/ExposedCopy.h"
#include "platform/paint/PictureStore.h"
#include "platform/system/Background.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Qt's geometry arithmetic overflows near the int limits; a box this far
// off the window is invisible anyway.
constexpr int kFarAway = 1 << 24;

int truncated(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

TImage::TImage(QWidget *parent, Flags flags)
    : QWidget(parent), m_flags(flags), m_settle([this](const QSize &device) { prepareFor(device); })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // An opaque picture hides what lies beneath, so Qt need not paint it.
    if (!(flags & Transparent))
        setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImage::setPicture(const QString &resourcePath)
{
    m_path = resourcePath;
    m_pictureSize = PictureStore::pictureSize(resourcePath);
    m_scaled = QImage();
    update();
}

QRect TImage::box() const
{
    return m_trailing ? QRect(x(), m_top, width(), m_boxHeight) : geometry();
}

void TImage::setTop(int top)
{
    if (top == m_top && box().top() == std::clamp(top, -kFarAway, kFarAway))
        return;
    // Where the picture is drawn now: its box, whatever placed it there.
    const int from = box().top();
    m_top = top;
    if (canTrail(from)) {
        trail(from);
        return;
    }
    endTrail();
    move(x(), std::clamp(top, -kFarAway, kFarAway));
}

bool TImage::canTrail(int from) const
{
    // Only where every pixel's place is known exactly: a whole pixel ratio,
    // the sharp picture, both boxes inside the parent.
    const qreal dpr = devicePixelRatioF();
    if (!(m_flags & Transparent) || !isVisible() || !parentWidget() || m_scaled.isNull()
        || !isPrepared() || dpr != std::floor(dpr)) {
        return false;
    }
    const int height = m_trailing ? m_boxHeight : this->height();
    const int space = parentWidget()->height();
    return std::min(from, m_top) >= 0 && std::max(from, m_top) + height <= space;
}

void TImage::trail(int from)
{
    if (!m_trailing) {
        m_trailing = true;
        m_boxHeight = height();
        // Growing then repaints only the rows added.
        setAttribute(Qt::WA_StaticContents);
    }
    // Only the drawn part has to be inside: a row added below it would be
    // repainted for nothing.
    QRect reach = geometry() | QRect(box().topLeft(), DrawnSize());
    // Growing upwards moves the widget, which repaints all of it: it grows
    // a box's height further at once, so that happens seldom.
    if (reach.top() < y())
        reach.setTop(std::max(0, m_top - m_boxHeight));
    if (reach != geometry())
        setGeometry(reach);
    if (!isHiddenByCover())
        update(m_damage.moved(m_scaled, from - y(), m_top - y()));
}

void TImage::endTrail()
{
    if (!m_trailing)
        return;
    const QRect own = box();
    m_trailing = false;
    setAttribute(Qt::WA_StaticContents, false);
    setGeometry(own.x(), std::clamp(own.y(), -kFarAway, kFarAway), own.width(), own.height());
}

void TImage::hideEvent(QHideEvent *event)
{
    // Hidden, the widget shrinks back to its box for free; shown again, it
    // then repaints only that.
    endTrail();
    QWidget::hideEvent(event);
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

QSize TImage::wantedSize() const
{
    return DrawnSize() * devicePixelRatioF();
}

bool TImage::isPrepared() const
{
    const QSize device = wantedSize();
    return m_scaled.isNull() ? device.isEmpty() : m_scaled.size() == device;
}

void TImage::prepare()
{
    if (m_path.isEmpty())
        return;
    const QSize device = wantedSize();
    m_settle.want(device, m_scaled.size(), !isPrepared() && PictureStore::atHand(m_path, device));
}

void TImage::prepareFor(const QSize &device)
{
    // The box may have moved on since this size settled: its next paint
    // asks for its own.
    if (device != wantedSize() || isPrepared())
        return;
    const bool atHand = PictureStore::atHand(m_path, device);
    if (!m_scaled.isNull() && !atHand) {
        // Meanwhile the picture held is shown scaled.
        decodeInBackground();
        return;
    }
    if (!atHand && !PictureStore::fromCopy(m_path, device)) {
        // Until the decoder is done, the build's copy is shown scaled: the
        // window never waits and never shows a hole.
        m_scaled = PictureStore::prescaledCopy(m_path);
        if (!m_scaled.isNull()) {
            decodeAfterPaint();
            return;
        }
    }
    m_scaled = PictureStore::decode(m_path, device, m_flags & Transparent);
    m_scaled.setDevicePixelRatio(devicePixelRatioF());
}

void TImage::decodeAfterPaint()
{
    // The copy is drawn in this paint and is then in the window's back
    // buffer: its pages can go before the sharp picture takes its room,
    // rather than both being held at once.
    if (m_decoding)
        return;
    m_decoding = true;
    QTimer::singleShot(0, this, [this] {
        m_decoding = false;
        if (isPrepared())
            return;
        PictureStore::releaseCopy(m_path);
        decodeInBackground();
    });
}

void TImage::decodeInBackground()
{
    if (m_decoding) {
        m_decodeDue = true;
        return;
    }
    m_decoding = true;
    const QString path = m_path;
    const QSize device = wantedSize();
    const qreal dpr = devicePixelRatioF();
    const bool transparent = m_flags & Transparent;
    Background::run([self = QPointer<TImage>(this), path, device, dpr, transparent] {
        QImage image = PictureStore::decode(path, device, transparent);
        // Set while the picture has one owner: later it would be copied.
        image.setDevicePixelRatio(dpr);
        // Handed over on the GUI thread, through the application object,
        // which outlives every picture.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, path, image, dpr] {
                if (self)
                    self->decoded(path, image, dpr);
            },
            Qt::QueuedConnection);
    });
}

void TImage::decoded(const QString &path, const QImage &image, qreal dpr)
{
    m_decoding = false;
    const bool due = std::exchange(m_decodeDue, false);
    if (isPrepared())
        return;
    if (!image.isNull() && path == m_path && image.size() == wantedSize() && dpr == devicePixelRatioF()) {
        m_scaled = image;
        update();
        return;
    }
    // The box changed while this was decoded: its new size, if it has
    // settled meanwhile, is next; otherwise it is asked for once it does.
    if (due)
        decodeInBackground();
}

void TImage::prefetch()
{
    if (m_path.isEmpty() || m_prefetchPending || isPrepared())
        return;
    m_prefetchPending = true;
    QTimer::singleShot(0, this, [this] {
        m_prefetchPending = false;
        prepare();
    });
}

void TImage::setCoveredBy(TImage *cover)
{
    m_cover = cover;
    m_coverCheck = SpriteCover();
    update();
}

bool TImage::isHiddenByCover()
{
    if (!m_cover || !m_cover->isVisible() || m_cover->box() != box())
        return false;
    m_cover->prepare();
    return m_coverCheck.hides(m_scaled, m_cover->m_scaled);
}

void TImage::paintEvent(QPaintEvent *event)
{
    // Filling the picture cache is the only work done here; a covered
    // background is thereby never decoded until it is first seen.
    prepare();
    if (m_scaled.isNull() || isHiddenByCover())
        return;
    // The picture's place in the widget: not its corner while it trails.
    const QPoint origin = box().topLeft() - pos();
    const QRect drawn(QPoint(), DrawnSize());
    const QRegion exposed = event->region().translated(-origin) & drawn;
    if (exposed.isEmpty())
        return;
    QPainter painter(this);
    painter.translate(origin);
    if (isPrepared())
        copyExposed(painter, exposed, m_scaled);
    else
        scaleExposed(painter, exposed, m_scaled, drawn);
}
