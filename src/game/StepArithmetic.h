#pragma once

#include "game/Extended80.h"
#include "game/FlightConstants.h"

#include <cmath>
#include <limits>
#include <type_traits>

// The sums and products of a flight step. Each is formed in extended
// precision and rounded to double where the step stores it, so a flight
// rounds alike wherever it runs. E is the extended type: long double where
// that is the x87 80-bit format, Extended80 elsewhere (see Extended below).
template <class E>
class StepArithmetic
{
public:
    // x + 0.1 s
    static double plusStep(double x) { return double(E(x) + step()); }
    // x + 0.1 s × rate
    static double plusStepTimes(double x, double rate) { return double(E(x) + step() * E(rate)); }
    // x − 0.1 s × rate
    static double minusStepTimes(double x, double rate) { return double(E(x) - step() * E(rate)); }

    static double height(double distance) { return double(E(Flight::kStartHeight) - E(distance)); }
    // The top of a sprite that is topAtZero at distance 0.
    static int spriteTop(double distance, int topAtZero)
    {
        return truncToInt(E(distance) / E(Flight::kMetresPerPixel) + E(topAtZero));
    }
    static double gaugeValue(double velocity) { return double(E(velocity) / E(Flight::kMetresPerKilometre)); }
    static double progress(double height) { return double(E(100) - E(height) / E(Flight::kMetresPerPercent)); }

    // The step length, 0.1 s rounded once to the extended format.
    static E step() { return E(1) / E(10); }

private:
    // Cut towards zero. Beyond the int range (only cheating gets there) the
    // sprite simply stays at the far end instead of wrapping around.
    static int truncToInt(long double v)
    {
        if (std::isnan(v))
            return 0;
        constexpr long double lo = std::numeric_limits<int>::min();
        constexpr long double hi = std::numeric_limits<int>::max();
        if (v <= lo)
            return std::numeric_limits<int>::min();
        if (v >= hi)
            return std::numeric_limits<int>::max();
        return static_cast<int>(v);
    }
    static int truncToInt(const Extended80 &v) { return v.truncToIntClamped(); }
};

// Whether the compiler's long double is the x87 80-bit format itself.
inline constexpr bool kLongDoubleIsX87 =
    std::numeric_limits<long double>::digits == 64 && std::numeric_limits<long double>::max_exponent == 16384;

using Extended = std::conditional_t<kLongDoubleIsX87, long double, Extended80>;
using FlightArithmetic = StepArithmetic<Extended>;
