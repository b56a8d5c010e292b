// prescale: decodes a picture straight to a given size, as the game does at
// run time, and writes the pixels as they lie in memory, so that the game
// can draw them without decoding; or, for an OUTPUT ending in .jpg, as a
// JPEG of that size, which the game decodes without scaling.
//   prescale INPUT SIZE OUTPUT
// SIZE is WIDTHxHEIGHT, "moon" for the largest box the Moon is shown in, or
// "moon@2x" for that box at twice the pixels.

#include "game/WindowGeometry.h"
#include "platform/paint/PrescaledPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QSize>
#include <QString>

#include <cstdio>

namespace {

constexpr int kJpegQuality = 95;

QSize parseSize(const QString &text)
{
    if (text == QLatin1String("moon"))
        return WindowGeometry::largestMoonBox();
    if (text == QLatin1String("moon@2x"))
        return WindowGeometry::largestMoonBox() * 2;
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return {};
    bool okW = false, okH = false;
    const int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
    return okW && okH && w > 0 && h > 0 ? QSize(w, h) : QSize();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fputs("usage: prescale INPUT WIDTHxHEIGHT|moon OUTPUT\n", stderr);
        return 2;
    }
    const QSize size = parseSize(QString::fromLocal8Bit(argv[2]));
    if (!size.isValid()) {
        std::fprintf(stderr, "prescale: not a size: %s\n", argv[2]);
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "prescale: cannot read %s\n", argv[1]);
        return 1;
    }
    // As the game decodes a JPEG for its box: the decoder scales while it
    // decodes.
    QImageReader reader(&input);
    reader.setScaledSize(size);
    const QImage image = reader.read();
    if (image.size() != size) {
        std::fprintf(stderr, "prescale: cannot decode %s\n", argv[1]);
        return 1;
    }
    const QString outputPath = QString::fromLocal8Bit(argv[3]);
    QByteArray bytes;
    if (outputPath.endsWith(QLatin1String(".jpg"))) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        // Fine enough that the recompression does not show.
        writer.setQuality(kJpegQuality);
        if (!writer.write(image)) {
            std::fprintf(stderr, "prescale: cannot encode %s\n", argv[3]);
            return 1;
        }
    } else {
        bytes = PrescaledPicture::serialize(image);
    }
    QDir().mkpath(QFileInfo(outputPath).absolutePath());
    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly) || output.write(bytes) < 0 || !output.commit()) {
        std::fprintf(stderr, "prescale: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
