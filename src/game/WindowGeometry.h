#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// The sizes the window's layout is built on.
namespace WindowGeometry {

// The client area the anchors are measured against.
inline constexpr QSize kDesignSize{973, 795};
// Frame and title bar included, as the window-size tick holds it.
inline constexpr QSize kOuterSize{989, 833};
// The frame and title bar the outer size leaves around the design size:
// as thick at the bottom as at the sides, the rest is the title bar.
constexpr QMargins designFrame()
{
    const int side = (kOuterSize.width() - kDesignSize.width()) / 2;
    return {side, kOuterSize.height() - kDesignSize.height() - side, side, side};
}
// The Moon's box in the design size, anchored to all four edges.
inline constexpr QRect kMoonBox{-16, -33, 998, 880};

// The largest box the Moon is shown in at the held size: a window without
// a frame, whose whole outer size is client area.
constexpr QSize largestMoonBox()
{
    return kMoonBox.size() + (kOuterSize - kDesignSize);
}

} // namespace WindowGeometry
