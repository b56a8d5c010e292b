#pragma once

#include <QRect>
#include <QRegion>

// Pixels in a region, as many as a repaint of it draws.
inline long long regionArea(const QRegion &region)
{
    long long n = 0;
    for (const QRect &r : region)
        n += qint64(r.width()) * r.height();
    return n;
}
