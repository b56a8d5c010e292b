/*
 * Packs an image into one block of bytes and opens such a block as an image again. serialize
 * writes the header fields at offsets 4, 8 and 12, and view checks them before it touches a pixel,
 * so both must change together. The image from view may borrow the caller's bytes, which must then
 * outlive it.
 */
#include "platform/paint/PrescaledPicture.h"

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
    // A null image ends as this header alone with zero sides, which view turns down.
    QByteArray out(kHeader, '\0');
    std::memcpy(out.data(), kMagic, 4);
    qToLittleEndian<quint32>(quint32(pixels.width()), out.data() + 4);
    qToLittleEndian<quint32>(quint32(pixels.height()), out.data() + 8);
    qToLittleEndian<quint32>(quint32(bytesPerLine), out.data() + 12);
    out.resize(kHeader + bytesPerLine * pixels.height());
    for (int y = 0; y < pixels.height(); ++y)
        qToLittleEndian<quint32>(pixels.constScanLine(y), bytesPerLine / 4,
                                 out.data() + kHeader + y * bytesPerLine);
    return out;
}

QImage view(const uchar *data, qsizetype size)
{
    if (!data || size < kHeader || std::memcmp(data, kMagic, 4) != 0)
        return {};
    const quint32 w = qFromLittleEndian<quint32>(data + 4);
    const quint32 h = qFromLittleEndian<quint32>(data + 8);
    const quint32 bytesPerLine = qFromLittleEndian<quint32>(data + 12);
    // For 100 × 50 pixels at 400 bytes per line, at least 16 + 20000 bytes must be there; extra
    // bytes at the end are accepted.
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || bytesPerLine < w * 4
        || bytesPerLine % 4 != 0 || qsizetype(bytesPerLine) * h > size - kHeader)
        return {};
    const uchar *pixels = data + kHeader;
    QImage image(pixels, int(w), int(h), qsizetype(bytesPerLine), QImage::Format_RGB32);
    // QImage reads its pixels as 32-bit words in the machine's byte order.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        if (quintptr(pixels) % alignof(quint32) == 0)
            return image;
    }
    QImage copy(int(w), int(h), QImage::Format_RGB32);
    if (copy.isNull())
        return {};
    // Steps by the stored line length but converts only w words, so padding is left out.
    for (int y = 0; y < int(h); ++y)
        qFromLittleEndian<quint32>(pixels + qsizetype(y) * bytesPerLine, w, copy.scanLine(y));
    return copy;
}

} // namespace PrescaledPicture
