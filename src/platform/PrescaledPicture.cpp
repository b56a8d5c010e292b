/*
 * Turns an image into one flat block of bytes and back. The block is a 16-byte header (mark,
 * width, height, bytes per line, the numbers little-endian) followed by the rows from top to
 * bottom, in the machine's own byte order. What serialize writes, view checks and wraps in a
 * QImage.
 */
#include "platform/PrescaledPicture.h"

#include <QtEndian>

#include <cstring>

namespace PrescaledPicture {

namespace {

constexpr char kMagic[4] = {'M', 'L', 'P', 'X'};
constexpr qsizetype kHeader = 16;
// Larger pictures are not ours; the limit also keeps w × h × 4 in range.
constexpr quint32 kMaxSide = 1 << 15;

} // namespace

QByteArray serialize(const QImage &image)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const qsizetype bytesPerLine = pixels.bytesPerLine();
    QByteArray out(kHeader, '\0');
    std::memcpy(out.data(), kMagic, 4);
    qToLittleEndian<quint32>(quint32(pixels.width()), out.data() + 4);
    qToLittleEndian<quint32>(quint32(pixels.height()), out.data() + 8);
    qToLittleEndian<quint32>(quint32(bytesPerLine), out.data() + 12);
    for (int y = 0; y < pixels.height(); ++y)
        out.append(reinterpret_cast<const char *>(pixels.constScanLine(y)), bytesPerLine);
    return out;
}

// The image may point straight into data, which must then outlive it unchanged; a refused block
// gives a null image.
QImage view(const uchar *data, qsizetype size)
{
    if (!data || size < kHeader || std::memcmp(data, kMagic, 4) != 0)
        return {};
    const quint32 w = qFromLittleEndian<quint32>(data + 4);
    const quint32 h = qFromLittleEndian<quint32>(data + 8);
    const quint32 bytesPerLine = qFromLittleEndian<quint32>(data + 12);
    // A 3 × 2 picture with 12 bytes per line needs 24 bytes after the header; longer data passes
    // too.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || bytesPerLine < w * 4
        || bytesPerLine % 4 != 0 || qsizetype(bytesPerLine) * h > size - kHeader)
        return {};
    const uchar *pixels = data + kHeader;
    QImage image(pixels, int(w), int(h), qsizetype(bytesPerLine), QImage::Format_RGB32);
    // QImage reads its pixels as 32-bit words.
    return quintptr(pixels) % alignof(quint32) == 0 ? image : image.copy();
}

} // namespace PrescaledPicture
