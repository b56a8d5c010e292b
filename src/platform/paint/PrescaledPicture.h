#pragma once

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

// A picture decoded during the build to the size it is shown at, stored
// with the program: drawing it needs no decoding at all. The layout is
// "MLPX", width, height and bytes per line (32-bit little-endian each),
// then the rows of RGB32 pixels, each 0xffRRGGBB as a 32-bit little-endian
// word: the file is the same whichever machine builds or reads it, and on a
// little-endian machine it is the pixels as they lie in memory.
namespace PrescaledPicture {

QByteArray serialize(const QImage &image);

// The pixels in place, without a copy where they are aligned for it; a null
// image for anything that is not such a picture.
QImage view(const uchar *data, qsizetype size);

} // namespace PrescaledPicture
