#include "game/Extended80.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

__extension__ using Wide = unsigned __int128;

constexpr int kSignificandBits = 64;
constexpr int kDoubleFractionBits = 52;
constexpr int kDoubleBias = 1023;
constexpr int kDoubleMinExponent = 1 - kDoubleBias; // of the smallest normal
constexpr int kDoubleMaxExponent = kDoubleBias;
constexpr std::uint64_t kLeadingBit = std::uint64_t(1) << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t(1) << 62;
constexpr int kExtendedBias = 16383;
constexpr std::uint16_t kExtendedMaxBiased = 0x7fff;
constexpr std::uint16_t kSignBit = 0x8000;

// Through memcpy rather than std::bit_cast, which emscripten's C++ library
// does not have.
std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double fromBits(std::uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int leadingBitIndex(Wide m)
{
    const auto hi = std::uint64_t(m >> 64);
    if (hi != 0)
        return 127 - std::countl_zero(hi);
    return 63 - std::countl_zero(std::uint64_t(m));
}

// m shifted right by 0 ≤ n < 128 places, rounded to nearest, ties to even.
Wide shiftRightRounded(Wide m, int n)
{
    if (n == 0)
        return m;
    const Wide kept = m >> n;
    const Wide rest = m & ((Wide(1) << n) - 1);
    const Wide half = Wide(1) << (n - 1);
    if (rest > half || (rest == half && (kept & 1)))
        return kept + 1;
    return kept;
}

} // namespace

// Rounding of exact intermediate results to the 64-bit significand.
struct Extended80Rounding
{
    // The value m × 2^e (m > 0, exact or with its lowest bit sticky, at
    // least two bits below the result's last) rounded to extended.
    static Extended80 round(bool negative, Wide m, int e)
    {
        const int lead = leadingBitIndex(m);
        const int drop = lead - (kSignificandBits - 1);
        Wide significand = drop > 0 ? shiftRightRounded(m, drop) : m << -drop;
        int exponent = e + lead;
        if (significand >> kSignificandBits) { // rounded up to the next power of two
            significand >>= 1;
            ++exponent;
        }
        return Extended80(Extended80::Kind::Finite, negative, exponent, std::uint64_t(significand));
    }
};

Extended80::Extended80(double value)
{
    const auto bits = bitsOf(value);
    m_negative = (bits >> 63) != 0;
    const int biased = int((bits >> kDoubleFractionBits) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << kDoubleFractionBits) - 1);
    if (biased == 0x7ff) {
        m_kind = fraction == 0 ? Kind::Infinite : Kind::NaN;
        // A signalling NaN is made quiet on loading, as the x87 unit does.
        m_significand = fraction == 0 ? kLeadingBit
                                      : kLeadingBit | kQuietBit | (fraction << (63 - kDoubleFractionBits));
        return;
    }
    if (biased == 0 && fraction == 0) {
        m_kind = Kind::Zero;
        return;
    }
    m_kind = Kind::Finite;
    if (biased == 0) { // denormal: normal in extended
        const int shift = std::countl_zero(fraction);
        m_significand = fraction << shift;
        m_exponent = kDoubleMinExponent - (shift - (63 - kDoubleFractionBits));
    } else {
        m_significand = kLeadingBit | (fraction << (63 - kDoubleFractionBits));
        m_exponent = biased - kDoubleBias;
    }
}

Extended80::Extended80(int value)
    : Extended80(double(value)) // every int is exact in double
{
}

Extended80 Extended80::defaultNaN()
{
    // The x87 unit's "real indefinite".
    return Extended80(Kind::NaN, true, 0, kLeadingBit | kQuietBit);
}

Extended80 Extended80::propagatedNaN(Extended80 a, Extended80 b)
{
    if (!a.isNaN())
        return b;
    if (!b.isNaN())
        return a;
    // Of two NaNs the one with the larger significand, the positive one
    // when they differ in sign only.
    if (a.m_significand != b.m_significand)
        return a.m_significand > b.m_significand ? a : b;
    return a.m_negative ? b : a;
}

Extended80 Extended80::operator-() const
{
    Extended80 r = *this;
    r.m_negative = !r.m_negative;
    return r;
}

// The significands of big and small (|big| ≥ |small|) lined up at big's
// exponent: 63 bits below big's significand for rounding and one bit of
// headroom for a carry; what is shifted out beyond them only matters as
// the sticky bit. Shifted by more than one place a difference loses at
// most one leading bit, so the sticky bit stays below the guard bits.
struct Extended80::Aligned
{
    Wide big;
    Wide small;
};

Extended80::Aligned Extended80::aligned(Extended80 big, Extended80 small)
{
    const int distance = big.m_exponent - small.m_exponent;
    Wide b = Wide(small.m_significand) << 63;
    if (distance >= 127) {
        b = 1;
    } else if (distance > 0) {
        const bool lost = (b & ((Wide(1) << distance) - 1)) != 0;
        b = (b >> distance) | Wide(lost);
    }
    return {Wide(big.m_significand) << 63, b};
}

Extended80 Extended80::addMagnitudes(bool negative, Extended80 big, Extended80 small)
{
    const Aligned a = aligned(big, small);
    return Extended80Rounding::round(negative, a.big + a.small, big.m_exponent - 126);
}

Extended80 Extended80::subtractMagnitudes(bool negative, Extended80 big, Extended80 small)
{
    const Aligned a = aligned(big, small);
    const Wide difference = a.big - a.small;
    if (difference == 0)
        return Extended80(); // +0 when rounding to nearest
    return Extended80Rounding::round(negative, difference, big.m_exponent - 126);
}

Extended80 operator+(Extended80 a, Extended80 b)
{
    using Kind = Extended80::Kind;
    if (a.isNaN() || b.isNaN())
        return Extended80::propagatedNaN(a, b);
    if (a.m_kind == Kind::Infinite || b.m_kind == Kind::Infinite) {
        if (a.m_kind == Kind::Infinite && b.m_kind == Kind::Infinite && a.m_negative != b.m_negative)
            return Extended80::defaultNaN();
        return a.m_kind == Kind::Infinite ? a : b;
    }
    if (a.m_kind == Kind::Zero && b.m_kind == Kind::Zero)
        return a.m_negative && b.m_negative ? a : Extended80();
    if (a.m_kind == Kind::Zero)
        return b;
    if (b.m_kind == Kind::Zero)
        return a;
    const bool aBigger = a.m_exponent != b.m_exponent ? a.m_exponent > b.m_exponent
                                                      : a.m_significand >= b.m_significand;
    const Extended80 &big = aBigger ? a : b;
    const Extended80 &small = aBigger ? b : a;
    if (a.m_negative == b.m_negative)
        return Extended80::addMagnitudes(a.m_negative, big, small);
    return Extended80::subtractMagnitudes(big.m_negative, big, small);
}

Extended80 operator-(Extended80 a, Extended80 b)
{
    if (b.isNaN()) // the NaN keeps its sign
        return Extended80::propagatedNaN(a, b);
    return a + -b;
}

Extended80 operator*(Extended80 a, Extended80 b)
{
    using Kind = Extended80::Kind;
    if (a.isNaN() || b.isNaN())
        return Extended80::propagatedNaN(a, b);
    const bool negative = a.m_negative != b.m_negative;
    if (a.m_kind == Kind::Infinite || b.m_kind == Kind::Infinite) {
        if (a.m_kind == Kind::Zero || b.m_kind == Kind::Zero)
            return Extended80::defaultNaN();
        return Extended80(Kind::Infinite, negative, 0, kLeadingBit);
    }
    if (a.m_kind == Kind::Zero || b.m_kind == Kind::Zero)
        return Extended80(Kind::Zero, negative, 0, 0);
    const Wide product = Wide(a.m_significand) * b.m_significand;
    return Extended80Rounding::round(negative, product, a.m_exponent + b.m_exponent - 126);
}

Extended80 operator/(Extended80 a, Extended80 b)
{
    using Kind = Extended80::Kind;
    if (a.isNaN() || b.isNaN())
        return Extended80::propagatedNaN(a, b);
    const bool negative = a.m_negative != b.m_negative;
    if (a.m_kind == Kind::Infinite)
        return b.m_kind == Kind::Infinite ? Extended80::defaultNaN()
                                          : Extended80(Kind::Infinite, negative, 0, kLeadingBit);
    if (b.m_kind == Kind::Infinite)
        return Extended80(Kind::Zero, negative, 0, 0);
    if (b.m_kind == Kind::Zero)
        return a.m_kind == Kind::Zero ? Extended80::defaultNaN()
                                      : Extended80(Kind::Infinite, negative, 0, kLeadingBit);
    if (a.m_kind == Kind::Zero)
        return Extended80(Kind::Zero, negative, 0, 0);
    // 64 or 65 quotient bits, two more from the remainder and the rest of
    // it as the sticky bit.
    const Wide divisor = b.m_significand;
    const Wide numerator = Wide(a.m_significand) << 64;
    Wide quotient = numerator / divisor;
    Wide remainder = numerator % divisor;
    remainder <<= 2;
    quotient = (quotient << 2) | (remainder / divisor);
    remainder %= divisor;
    const Wide m = (quotient << 1) | Wide(remainder != 0);
    return Extended80Rounding::round(negative, m, a.m_exponent - b.m_exponent - 67);
}

Extended80::operator double() const
{
    const std::uint64_t sign = std::uint64_t(m_negative) << 63;
    constexpr std::uint64_t kExponentMask = std::uint64_t(0x7ff) << kDoubleFractionBits;
    switch (m_kind) {
    case Kind::Zero:
        return fromBits(sign);
    case Kind::Infinite:
        return fromBits(sign | kExponentMask);
    case Kind::NaN:
        return fromBits(sign | kExponentMask | ((m_significand & ~kLeadingBit) >> 11));
    case Kind::Finite:
        break;
    }
    if (m_exponent > kDoubleMaxExponent)
        return fromBits(sign | kExponentMask);
    // Denormals keep fewer bits: as many as lie above 2^-1074. Their bit
    // pattern is the rounded multiple of 2^-1074 itself, and one that
    // rounds up to 2^-1022 reads as the smallest normal.
    if (m_exponent < kDoubleMinExponent) {
        const int drop = 63 - kDoubleFractionBits + (kDoubleMinExponent - m_exponent);
        const std::uint64_t multiple = drop > 64 ? 0 : std::uint64_t(shiftRightRounded(m_significand, drop));
        return fromBits(sign | multiple);
    }
    std::uint64_t mantissa = std::uint64_t(shiftRightRounded(m_significand, 63 - kDoubleFractionBits));
    int exponent = m_exponent;
    if (mantissa >> (kDoubleFractionBits + 1)) {
        mantissa >>= 1;
        ++exponent;
    }
    if (exponent > kDoubleMaxExponent)
        return fromBits(sign | kExponentMask);
    const std::uint64_t biased = std::uint64_t(exponent + kDoubleBias);
    const std::uint64_t fraction = mantissa & ((std::uint64_t(1) << kDoubleFractionBits) - 1);
    return fromBits(sign | (biased << kDoubleFractionBits) | fraction);
}

int Extended80::truncToIntClamped() const
{
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    switch (m_kind) {
    case Kind::NaN:
    case Kind::Zero:
        return 0;
    case Kind::Infinite:
        return m_negative ? lo : hi;
    case Kind::Finite:
        break;
    }
    if (m_exponent < 0)
        return 0;
    if (m_exponent >= 31)
        return m_negative ? lo : hi;
    const auto magnitude = std::int64_t(m_significand >> (63 - m_exponent));
    return int(m_negative ? -magnitude : magnitude);
}

std::uint16_t Extended80::signExponent() const
{
    const std::uint16_t sign = m_negative ? kSignBit : 0;
    switch (m_kind) {
    case Kind::Zero:
        return sign;
    case Kind::Infinite:
    case Kind::NaN:
        return sign | kExtendedMaxBiased;
    case Kind::Finite:
        break;
    }
    return sign | std::uint16_t(m_exponent + kExtendedBias);
}

std::uint64_t Extended80::significand() const
{
    return m_significand;
}
