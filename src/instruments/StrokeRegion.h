#pragma once

#include <QLine>
#include <QRegion>

// The pixels a thin straight stroke can touch, as `pieces` rectangles
// along it instead of its bounding box: most of a slanted needle's box is
// dial. `margin` pixels are added on every side for the pen and its
// rounding.
QRegion strokeRegion(const QLine &line, int margin, int pieces);

// Pieces a stroke is cut into at pixel ratio 1: more means less dial
// repainted and more rectangles, each with a cost of its own in every
// step of painting and sending. A finer screen has more pixels per piece
// and takes as many more pieces as its ratio.
inline constexpr int kStrokePieces = 4;
