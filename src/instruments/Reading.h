#pragma once

#include <cmath>

// What an instrument tells a screen reader: its value as far as it is
// shown. A change below the shown digits is not worth an announcement.
namespace Reading {

// The gauge's reading in km/s: to the hundredth, one digit finer than its scale.
constexpr int kMeterDecimals = 2;

inline bool differs(double a, double b, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(a * scale) != std::round(b * scale);
}

} // namespace Reading
