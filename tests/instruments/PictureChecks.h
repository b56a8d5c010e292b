#pragma once

// Helpers for tests that look at what a widget draws.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include "platform/fonts/Fonts.h"

namespace PictureChecks {

// What the widget shows, one pixel per logical pixel at ratio 1.
inline QImage picture(QWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QColor at(const QImage &img, QPoint p)
{
    return img.pixelColor(p);
}

// Red text pixels are smoothed against the background; this accepts them.
inline bool reddish(const QColor &c)
{
    return c.red() > 60 && c.red() > c.green() + 40 && c.red() > c.blue() + 40;
}

// Any pixel within `radius` (square) around `centre` passing `test`.
template <typename Test>
bool anyNear(const QImage &img, QPoint centre, int radius, Test test)
{
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y) {
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x) {
            if (img.valid(x, y) && test(img.pixelColor(x, y)))
                return true;
        }
    }
    return false;
}

inline bool pureRed(const QColor &c)
{
    return c == QColor(255, 0, 0);
}

// The reference pictures were made with Wine's Tahoma; another font moves
// every text pixel.
inline bool haveReferenceFont()
{
    return QFontInfo(Fonts::tahoma(11)).family() == QLatin1String("Tahoma");
}

// Number of pixels whose colour differs by more than `tolerance` in a
// channel. Sizes must match; a mismatch counts every pixel.
inline int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor ca = a.pixelColor(x, y);
            const QColor cb = b.pixelColor(x, y);
            if (qAbs(ca.red() - cb.red()) > tolerance
                || qAbs(ca.green() - cb.green()) > tolerance
                || qAbs(ca.blue() - cb.blue()) > tolerance) {
                ++count;
            }
        }
    }
    return count;
}

// Path of a reference picture. With MONDLANDUNG_UPDATE_REFERENCE set the
// test writes the picture there instead of comparing.
inline QString referencePath(const QString &name)
{
    return QDir(QStringLiteral(INSTRUMENTS_REFERENCE_DIR)).filePath(name);
}

inline bool updatingReference()
{
    return qEnvironmentVariableIsSet("MONDLANDUNG_UPDATE_REFERENCE");
}

} // namespace PictureChecks
