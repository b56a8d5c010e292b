#include "platform/TImage.h"

#include "platform/ExposedCopy.h"
#include "platform/PrescaledPicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QResource>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Qt's geometry arithmetic overflows near the int limits; a box this far
// off the window is invisible anyway.
constexpr int kFarAway = 1 << 24;

int truncated(double v)
{
    return static_cast<int>(std::trunc(v));
}

// Hands clean pages of the program's image back to the system; they are
// simply read in again if they are needed once more.
void releasePages(const void *data, qsizetype size)
{
#ifdef Q_OS_LINUX
    static const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr from = (quintptr(data) + page - 1) & ~(page - 1);
    const quintptr to = (quintptr(data) + quintptr(size)) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// Reads a built-in picture straight from the program's image and hands
// the pages already read back to the system as it goes: the Moon's 3.4 MiB
// are needed once, while decoding, and would otherwise stay resident for
// the rest of the run. They are clean pages of the program file, so
// reading them again (after a resize) simply loads them anew. Not a
// QBuffer: Qt's JPEG reader would take a QBuffer's bytes directly.
class ReleasingReader : public QIODevice
{
public:
    ReleasingReader(const uchar *data, qint64 size)
        : m_data(reinterpret_cast<const char *>(data)), m_size(size)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        const qint64 n = std::clamp<qint64>(m_size - at, 0, maxSize);
        std::memcpy(data, m_data + at, size_t(n));
        release(at + n);
        return n;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void release(qint64 upTo)
    {
        constexpr qint64 kStep = 256 * 1024;
        if (upTo - m_released < kStep && upTo < m_size)
            return;
        releasePages(m_data + m_released, upTo - m_released);
        m_released = std::max(m_released, upTo);
    }

    const char *m_data;
    qint64 m_size;
    qint64 m_released = 0;
};

// A reader for a picture, from the program's image where it can.
struct PictureSource
{
    explicit PictureSource(const QString &path)
    {
        const QResource resource(path);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
            device = std::make_unique<ReleasingReader>(resource.data(), resource.size());
            reader.setDevice(device.get());
        } else {
            reader.setFileName(path);
        }
    }

    std::unique_ptr<QIODevice> device;
    QImageReader reader;
};

// The copy of a built-in picture decoded during the build, if there is one,
// and where it lies in the program.
struct PrescaledCopy
{
    explicit PrescaledCopy(const QString &path)
    {
        if (!path.startsWith(QLatin1String(":/")))
            return;
        const QResource resource(QStringLiteral(":/prescaled/") + QFileInfo(path).fileName()
                                 + QStringLiteral(".rgb32"));
        if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
            return;
        data = resource.data();
        size = resource.size();
        image = PrescaledPicture::view(data, size);
    }

    QImage image;
    const uchar *data = nullptr;
    qint64 size = 0;
};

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
    m_pictureSize = PictureSource(resourcePath).reader.size();
    m_scaled = QImage();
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
    // The old size goes first: it is no use for the new box, and holding it
    // through the decode would only raise the peak.
    m_scaled = QImage();
    m_scaled = decode(device);
    m_scaled.setDevicePixelRatio(dpr);
#ifdef __GLIBC__
    // The decoder's working picture (up to 7 MiB) has just been freed; the
    // allocator would keep the pages for reuse that never comes.
    malloc_trim(0);
#endif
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

QImage TImage::decode(const QSize &deviceSize) const
{
    const PrescaledCopy prescaled(m_path);
    const QImage &copy = prescaled.image;
    if (!copy.isNull() && copy.width() >= deviceSize.width() && copy.height() >= deviceSize.height()) {
        // At its size the copy is drawn where it lies in the program.
        if (copy.size() == deviceSize)
            return copy;
        // Scaling a scaled picture down is scaling the picture: no decode.
        QImage image = copy.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        releasePages(prescaled.data, prescaled.size);
        return image;
    }
    PictureSource source(m_path);
    QImageReader &reader = source.reader;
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

void TImage::setCoveredBy(TImage *cover)
{
    m_cover = cover;
    m_coverCheckedFor[0] = m_coverCheckedFor[1] = 0;
    update();
}

bool TImage::isHiddenByCover()
{
    if (!m_cover || !m_cover->isVisible() || m_cover->geometry() != geometry())
        return false;
    m_cover->prepare();
    const QImage &mine = m_scaled, &cover = m_cover->m_scaled;
    if (mine.isNull() || cover.isNull())
        return false;
    if (m_coverCheckedFor[0] == mine.cacheKey() && m_coverCheckedFor[1] == cover.cacheKey())
        return m_coverHides;
    // Drawing is all or nothing per pixel, so a pixel drawn here is hidden
    // exactly when the cover draws the same one.
    bool hides = mine.size() == cover.size() && mine.depth() == 32 && cover.depth() == 32
                 && mine.devicePixelRatio() == cover.devicePixelRatio();
    const bool coverOpaque = !cover.hasAlphaChannel();
    for (int y = 0; hides && !coverOpaque && y < mine.height(); ++y) {
        const QRgb *own = reinterpret_cast<const QRgb *>(mine.constScanLine(y));
        const QRgb *over = reinterpret_cast<const QRgb *>(cover.constScanLine(y));
        for (int x = 0; x < mine.width(); ++x) {
            if ((!mine.hasAlphaChannel() || qAlpha(own[x]) != 0) && qAlpha(over[x]) != 255) {
                hides = false;
                break;
            }
        }
    }
    m_coverCheckedFor[0] = mine.cacheKey();
    m_coverCheckedFor[1] = cover.cacheKey();
    m_coverHides = hides;
    return hides;
}

void TImage::paintEvent(QPaintEvent *event)
{
    // Filling the picture cache is the only work done here; a covered
    // background is thereby never decoded until it is first seen.
    prepare();
    if (m_scaled.isNull() || isHiddenByCover())
        return;
    QPainter painter(this);
    copyExposed(painter, event->region(), m_scaled);
}
