#pragma once

#include <cstdint>

// The 80-bit extended format of the x87 unit, in software: a sign, a 15-bit
// exponent range and a 64-bit significand with an explicit leading bit, each
// operation rounded once to nearest, ties to even, as the x87 unit does at
// its default 64-bit precision. A flight steps in this format so that it
// gives the same doubles wherever long double is something else (IEEE
// quadruple on WebAssembly, plain double elsewhere).
//
// Values made from doubles and ints stay far inside the exponent range for
// the few operations a step chains before it rounds to double, so there is
// no extended overflow, underflow or denormal here: the exponent is kept as
// a plain int and only the rounding to double knows of limits.
class Extended80
{
public:
    constexpr Extended80() = default;
    Extended80(double value);
    Extended80(int value);

    friend Extended80 operator+(Extended80 a, Extended80 b);
    friend Extended80 operator-(Extended80 a, Extended80 b);
    friend Extended80 operator*(Extended80 a, Extended80 b);
    friend Extended80 operator/(Extended80 a, Extended80 b);
    Extended80 operator-() const;

    // Rounded to nearest, ties to even, into double's range and denormals.
    explicit operator double() const;

    // Cut towards zero; NaN gives 0 and values beyond the int range the
    // nearer end of it.
    int truncToIntClamped() const;

    bool isNaN() const { return m_kind == Kind::NaN; }

    // The x87 register image: sign and 15-bit biased exponent, significand.
    std::uint16_t signExponent() const;
    std::uint64_t significand() const;

private:
    enum class Kind : std::uint8_t { Zero, Finite, Infinite, NaN };

    constexpr Extended80(Kind kind, bool negative, int exponent, std::uint64_t significand)
        : m_kind(kind), m_negative(negative), m_exponent(exponent), m_significand(significand)
    {
    }
    static Extended80 defaultNaN();
    static Extended80 propagatedNaN(Extended80 a, Extended80 b);
    struct Aligned;
    static Aligned aligned(Extended80 big, Extended80 small);
    static Extended80 addMagnitudes(bool negative, Extended80 big, Extended80 small);
    static Extended80 subtractMagnitudes(bool negative, Extended80 big, Extended80 small);
    friend struct Extended80Rounding;

    Kind m_kind = Kind::Zero;
    bool m_negative = false;
    // Finite: |value| = m_significand × 2^(m_exponent − 63), leading bit set.
    int m_exponent = 0;
    // NaN: the payload with the quiet bit, as the x87 unit keeps it.
    std::uint64_t m_significand = 0;
};
