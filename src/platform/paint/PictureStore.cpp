#include "platform/paint/PictureStore.h"

#include "platform/paint/MemoryRelease.h"
#include "platform/paint/PrescaledPicture.h"

#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <QResource>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Reads a built-in picture straight from the program's image and hands
// the pages already read back to the system as it goes: the Moon's 3.4 MiB
// are needed once, while decoding, and would otherwise stay resident for
// the rest of the run. Not a QBuffer: Qt's JPEG reader would take a
// QBuffer's bytes directly.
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
        MemoryRelease::dropFilePages(m_data + m_released, upTo - m_released);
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

QResource prescaledResource(const QString &path)
{
    if (!path.startsWith(QLatin1String(":/")))
        return QResource();
    return QResource(QStringLiteral(":/prescaled/") + QFileInfo(path).fileName()
                     + QStringLiteral(".rgb32"));
}

// The picture decoded during the build to twice the pixels of the copy,
// as a JPEG; a path nothing answers to when there is none.
QString doubleSizePath(const QString &path)
{
    return QStringLiteral(":/prescaled/") + QFileInfo(path).fileName() + QStringLiteral("@2x.jpg");
}

bool covers(const QSize &have, const QSize &wanted)
{
    return !have.isEmpty() && have.width() >= wanted.width() && have.height() >= wanted.height();
}

} // namespace

namespace PictureStore {

QSize pictureSize(const QString &path)
{
    return PictureSource(path).reader.size();
}

QImage prescaledCopy(const QString &path)
{
    const QResource resource = prescaledResource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    return PrescaledPicture::view(resource.data(), resource.size());
}

void releaseCopy(const QString &path)
{
    const QResource resource = prescaledResource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
        MemoryRelease::dropFilePages(resource.data(), resource.size());
}

bool fromCopy(const QString &path, const QSize &deviceSize)
{
    return covers(prescaledCopy(path).size(), deviceSize);
}

bool atHand(const QString &path, const QSize &deviceSize)
{
    return !deviceSize.isEmpty() && prescaledCopy(path).size() == deviceSize;
}

QImage decode(const QString &path, const QSize &deviceSize, bool transparent)
{
    const QImage copy = prescaledCopy(path);
    if (covers(copy.size(), deviceSize)) {
        if (copy.size() == deviceSize)
            return copy;
        // Scaling a scaled picture down is scaling the picture: no decode.
        QImage image = copy.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        releaseCopy(path);
        return image;
    }
    // Decoded from the build's picture of twice the pixels where that is
    // large enough: the decoder then has less to scale, or nothing.
    const QString doubled = doubleSizePath(path);
    const bool fromDoubled = path.startsWith(QLatin1String(":/")) && QResource(doubled).isValid()
                             && covers(PictureSource(doubled).reader.size(), deviceSize);
    PictureSource source(fromDoubled ? doubled : path);
    QImageReader &reader = source.reader;
    if (reader.format() == "jpeg") {
        // The JPEG decoder scales while decoding: the full-size picture
        // never exists in memory.
        if (reader.size() != deviceSize)
            reader.setScaledSize(deviceSize);
        QImage image = reader.read();
        // The decoder's working picture (up to 7 MiB) has just been freed;
        // the allocator would keep the pages for reuse that never comes.
        MemoryRelease::trimHeap();
        return image;
    }
    QImage image = reader.read();
    if (image.isNull())
        return image;
    image = image.convertToFormat(transparent ? QImage::Format_ARGB32_Premultiplied
                                              : QImage::Format_RGB32);
    if (image.size() != deviceSize)
        image = image.scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image;
}

} // namespace PictureStore
