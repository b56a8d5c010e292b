#pragma once

// What the main window shows, for tests that must see it drawn rather than
// merely get a picture back.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>

namespace WindowPixels {

// The window's picture, one pixel per logical pixel.
inline QImage shot(QWidget &window)
{
    QImage img = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    img.setDevicePixelRatio(1);
    return img.scaled(window.size());
}

// Pixels of the box whose colour lies within tolerance of c in every channel.
inline int near(const QImage &img, const QRect &box, const QColor &c, int tolerance)
{
    int n = 0;
    const QRect inside = box & img.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor p = img.pixelColor(x, y);
            if (std::abs(p.red() - c.red()) <= tolerance && std::abs(p.green() - c.green()) <= tolerance
                && std::abs(p.blue() - c.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

// Pixels of the box that differ between the two pictures.
inline int differing(const QImage &a, const QImage &b, const QRect &box)
{
    int n = 0;
    const QRect inside = box & a.rect() & b.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    }
    return n;
}

} // namespace WindowPixels
