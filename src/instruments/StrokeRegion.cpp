/*
 * Cuts a line into equal pieces and unites their bounding boxes, each rounded outwards to whole
 * pixels and widened by the margin.
 */
#include "instruments/StrokeRegion.h"

#include <QPointF>
#include <QRect>

#include <algorithm>
#include <cmath>

QRegion strokeRegion(const QLine &line, int margin, int pieces)
{
    pieces = std::max(1, pieces);
    const QPointF from = line.p1(), step = QPointF(line.p2() - line.p1()) / pieces;
    QRegion region;
    for (int i = 0; i < pieces; ++i) {
        const QPointF a = from + step * i, b = from + step * (i + 1);
        const int left = int(std::floor(std::min(a.x(), b.x()))) - margin;
        const int top = int(std::floor(std::min(a.y(), b.y()))) - margin;
        const int right = int(std::ceil(std::max(a.x(), b.x()))) + margin;
        const int bottom = int(std::ceil(std::max(a.y(), b.y()))) + margin;
        // Both corners count as inside: (0, 0) to (40, 20) in 4 pieces with margin 2 starts with x
        // -2 to 12, y -2 to 7.
        region += QRect(QPoint(left, top), QPoint(right, bottom));
    }
    return region;
}
