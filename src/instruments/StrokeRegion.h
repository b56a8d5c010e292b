#pragma once

#include <QLine>
#include <QRegion>

// The pixels a thin straight stroke can touch, as a few rectangles along
// it instead of its bounding box: most of a slanted needle's box is dial.
// `margin` pixels are added on every side for the pen and its rounding.
QRegion strokeRegion(const QLine &line, int margin);

// Pieces a stroke is cut into: more means less dial repainted and more
// rectangles to copy.
inline constexpr int kStrokePieces = 8;
