// Extended80 against the x87 unit's own long double: every operation a
// flight step uses, on edge values and along many flights, must give the
// same 80-bit value and the same double.

#include "game/Extended80.h"
#include "game/Planets.h"
#include "game/StepArithmetic.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <algorithm>
#include <random>

namespace {

using Native = StepArithmetic<long double>;
using Soft = StepArithmetic<Extended80>;

// Note that min() is the smallest positive normal double, not the most negative one; the denormals
// lie between it and zero.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kMinDenormal = std::numeric_limits<double>::denorm_min();

// The constants hold the exponent and the quiet bit, and the payload goes into the bits below.
// quietNaN(2, true), for example, is fff8000000000002. A payload must stay below 2^51 so as not to
// touch the quiet bit.
double quietNaN(std::uint64_t payload, bool negative = false)
{
    return std::bit_cast<double>((negative ? 0xfff8000000000000u : 0x7ff8000000000000u) | payload);
}

// Gives sign and exponent, a colon, then the 64-bit significand, all in hex: 1.0 reads
// 3fff:8000000000000000. In memory the significand takes bytes 0 to 7 and the sign with the
// exponent bytes 8 and 9, low byte first.
QByteArray bitsOf(long double v)
{
    unsigned char raw[16] = {};
    std::memcpy(raw, &v, 10); // the x87 register image; the rest is padding
    const std::uint16_t se = std::uint16_t(raw[8] | (raw[9] << 8));
    std::uint64_t significand = 0;
    std::memcpy(&significand, raw, 8);
    return QByteArray::number(se, 16) + ':' + QByteArray::number(qulonglong(significand), 16);
}

// Same layout as for the native type, so the two texts can be compared directly and a failure
// shows both bit patterns.
QByteArray bitsOf(Extended80 v)
{
    return QByteArray::number(v.signExponent(), 16) + ':' + QByteArray::number(qulonglong(v.significand()), 16);
}

// Plain == would accept -0.0 for 0.0 and would reject a NaN compared with itself. Both cases
// matter here.
bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

QByteArray bitsOf(double v)
{
    return QByteArray::number(qulonglong(std::bit_cast<std::uint64_t>(v)), 16);
}

// The operand forms of a step: plain doubles, the step length, and a
// quotient that is added to or subtracted from before it is rounded.
template <class E>
E evaluate(const QByteArray &form, double a, double b, double c)
{
    // Every intermediate result stays in E, and nothing here is rounded to double. A step times b
    // is therefore rounded once to the extended format before the sum is rounded again.
    const E step = StepArithmetic<E>::step();
    if (form == "a+b")
        return E(a) + E(b);
    if (form == "a-b")
        return E(a) - E(b);
    if (form == "a*b")
        return E(a) * E(b);
    if (form == "a/b")
        return E(a) / E(b);
    if (form == "-a")
        return -E(a);
    if (form == "a+step*b")
        return E(a) + step * E(b);
    if (form == "a-step*b")
        return E(a) - step * E(b);
    if (form == "a/b+c")
        return E(a) / E(b) + E(c);
    if (form == "c-a/b")
        return E(c) - E(a) / E(b);
    // qFatal() ends the program, so an unknown form never reaches the end of the function without
    // a value.
    qFatal("unknown form %s", form.constData());
}

// One flight, stepped in both arithmetics side by side as the game steps it.
struct FlightState
{
    double v = 1000, s = 0, h = 50000, t = 0;
    int fuel = 10000;
    bool chuteOut = false, chuteBroken = false;

    // The order counts: the speed is brought up to date before the distance uses it, and the
    // height follows from the new distance. With the engine off on the moon, the first step gives
    // v = 1000.162, s = 100.0162 and h = 49899.9838. Each assignment to a double rounds, so
    // merging or swapping lines would change the last bits.
    template <class A>
    void step(const PlanetRow &p, bool engine, double gR, int fuelUse, bool onTheMoon)
    {
        t = A::plusStep(t);
        // The limit of 10 does not depend on fuelUse. With a use of 10 the tank lasts 1000 engine
        // steps; with a use of 0 it never runs out.
        if (fuel >= 10 && engine) {
            fuel -= fuelUse;
            v = A::minusStepTimes(v, gR);
        }
        // The speed tested here already includes this step's engine braking. At 150 or more the
        // parachute breaks and stays broken for the flight. Below that it brakes once the craft
        // has covered more than 40000, and just while the speed is above the planet's own value.
        if (!onTheMoon && chuteOut && !chuteBroken) {
            if (v >= 150)
                chuteBroken = true;
            else if (s > 40000 && v > p.fallschiermwirkung)
                v = A::minusStepTimes(v, p.fallschiermwirkung);
        }
        v = A::plusStepTimes(v, p.fallbeschleunigung);
        s = A::plusStepTimes(s, v);
        h = A::height(s);
    }
};

} // namespace

class TestExtended80 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stepLengthIsTheNearestExtendedToATenth();
    void operations_data();
    void operations();
    void truncation_data();
    void truncation();
    void flights_data();
    void flights();
};

void TestExtended80::initTestCase()
{
    // A skip in initTestCase() skips all the tests of the class. Without it bitsOf(long double)
    // would read ten bytes of a type that may have just eight, and the comparison would mean
    // nothing.
    if constexpr (!kLongDoubleIsX87)
        QSKIP("long double is not the x87 format here: nothing to compare with");
}

void TestExtended80::stepLengthIsTheNearestExtendedToATenth()
{
    // A tenth has to be rounded straight to 64 bits: 3ffb:cccccccccccccccd. The double 0.1 widened
    // afterwards would end in d000 and shift every step of the flight.
    QCOMPARE(bitsOf(Soft::step()), bitsOf(0.1L));
    QCOMPARE(bitsOf(Native::step()), bitsOf(0.1L));
}

void TestExtended80::operations_data()
{
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("c");
    // Near 1.0 neighbouring doubles are 2^-52 apart and neighbouring extended values 2^-63. e53
    // and e64 are half of these distances, so adding one of them to 1.0 makes an exact tie.
    // Operands that a form does not use are given as 0.
    const double e52 = std::ldexp(1.0, -52), e53 = std::ldexp(1.0, -53), e64 = std::ldexp(1.0, -64);
    // Flight values.
    QTest::newRow("first time step") << QByteArray("a+step*b") << 0.0 << 1.0 << 0.0;
    QTest::newRow("time after many steps") << QByteArray("a+b") << 123.40000000000001 << 0.1 << 0.0;
    QTest::newRow("moon gravity") << QByteArray("a+step*b") << 1000.0 << 1.62 << 0.0;
    QTest::newRow("engine on mars") << QByteArray("a-step*b") << 873.21 << 14.0 << 0.0;
    QTest::newRow("parachute on venus") << QByteArray("a-step*b") << 31.4159 << 24.0 << 0.0;
    QTest::newRow("distance") << QByteArray("a+step*b") << 43210.987654321 << 17.777 << 0.0;
    QTest::newRow("height") << QByteArray("a-b") << 50000.0 << 49999.999999 << 0.0;
    QTest::newRow("gauge") << QByteArray("a/b") << 1000.162 << 1000.0 << 0.0;
    // 49899.9838 / 500 is 99.7999676, so the bar starts at about 0.2 percent after the first step.
    QTest::newRow("progress") << QByteArray("c-a/b") << 49899.9838 << 500.0 << 100.0;
    QTest::newRow("lander top") << QByteArray("a/b+c") << 100.0162 << 100.0 << 100.0;
    QTest::newRow("climbing craft") << QByteArray("a+step*b") << -12.5 << -311.25 << 0.0;
    // Rounding to the 64-bit significand.
    QTest::newRow("sum on a tie rounds to even, down") << QByteArray("a+b") << 1.0 << e64 << 0.0;
    // 1 + 3 * 2^-64 lies halfway between 1 + 2^-63 and 1 + 2^-62. The significand of the first
    // ends in an odd bit, so the sum goes up to the second.
    QTest::newRow("sum on a tie rounds to even, up") << QByteArray("a+b") << 1.0 << 3 * e64 << 0.0;
    QTest::newRow("sum just past a tie rounds up") << QByteArray("a+b") << 1.0 << e64 * (1 + e52) << 0.0;
    QTest::newRow("sum carries into the next power of two") << QByteArray("a+b") << 2 - e52 << e52 << 0.0;
    // The exponents are so far apart that no bit of the small operand fits the significand. It can
    // do no more than mark the result as inexact, and rounding leaves the large operand unchanged.
    QTest::newRow("far smaller addend only as sticky bit") << QByteArray("a+b") << 1e300 << 1e-300 << 0.0;
    QTest::newRow("far smaller subtrahend only as sticky bit") << QByteArray("a-b") << 1.0 << 1e-300 << 0.0;
    // Just below 1.0 the extended values are 2^-64 apart, half as far as above it. 2^-65 is thus a
    // tie that goes back to 1.0, while 3 * 2^-66 in the next row is three quarters of the distance
    // and gives 1 - 2^-64.
    QTest::newRow("difference below a power of two, tie") << QByteArray("a-b") << 1.0 << std::ldexp(1.0, -65) << 0.0;
    QTest::newRow("difference below a power of two, past the tie") << QByteArray("a-b") << 1.0 << std::ldexp(3.0, -66) << 0.0;
    // The difference is 2^-53: the leading bits cancel and the result must be shifted up until its
    // top bit is set again.
    QTest::newRow("difference cancels leading bits") << QByteArray("a-b") << 1.0 << 1 - e53 << 0.0;
    QTest::newRow("difference of neighbours") << QByteArray("a-b") << 1 + e52 << 1.0 << 0.0;
    QTest::newRow("difference of opposite signs adds") << QByteArray("a-b") << 3.25 << -1e-20 << 0.0;
    QTest::newRow("sum of opposite signs subtracts") << QByteArray("a+b") << -3.25 << 1e-20 << 0.0;
    QTest::newRow("product rounds") << QByteArray("a*b") << 0.1 << 3.0 << 0.0;
    QTest::newRow("product of full significands") << QByteArray("a*b") << 1 - e53 << 1 - e53 << 0.0;
    QTest::newRow("quotient of thirds") << QByteArray("a/b") << 2.0 << 3.0 << 0.0;
    QTest::newRow("quotient of full significands") << QByteArray("a/b") << 1 - e53 << 1 + e52 << 0.0;
    QTest::newRow("quotient below one") << QByteArray("a/b") << 1.0 << 1.9999999999999998 << 0.0;
    QTest::newRow("negative quotient") << QByteArray("a/b") << -7.0 << 10.0 << 0.0;
    // Rounding to double after rounding to extended.
    QTest::newRow("extended lands on a double tie, rounds to even")
        << QByteArray("a+b") << 1.0 << e53 * (1 + std::ldexp(1.0, -17)) << 0.0;
    // The sum is halfway between 1 + 2^-52 and 1 + 2^-51 and goes to the second, whose last bit is
    // even. In the next row 2 - 2^-53 goes up to 2, which raises the exponent.
    QTest::newRow("double tie rounds up to even") << QByteArray("a+b") << 1 + e52 << e53 << 0.0;
    QTest::newRow("double rounding carries into the exponent") << QByteArray("a+b") << 2 - e52 << e53 << 0.0;
    // Signed zeros.
    QTest::newRow("equal values cancel to plus zero") << QByteArray("a-b") << 5.0 << 5.0 << 0.0;
    // Zeros keep their sign here: this sum and the difference in the next row are minus zero,
    // while 0 - 0 and 5 - 5 are plus zero. The bit comparison tells them apart.
    QTest::newRow("minus zero plus minus zero") << QByteArray("a+b") << -0.0 << -0.0 << 0.0;
    QTest::newRow("minus zero minus zero") << QByteArray("a-b") << -0.0 << 0.0 << 0.0;
    QTest::newRow("zero minus zero") << QByteArray("a-b") << 0.0 << 0.0 << 0.0;
    QTest::newRow("minus zero plus a number") << QByteArray("a+b") << -0.0 << 2.5 << 0.0;
    QTest::newRow("product with minus zero") << QByteArray("a*b") << -0.0 << 5.0 << 0.0;
    QTest::newRow("zero divided") << QByteArray("a/b") << 0.0 << -1000.0 << 0.0;
    QTest::newRow("negated zero") << QByteArray("-a") << 0.0 << 0.0 << 0.0;
    // Denormal doubles and the ends of double's range.
    QTest::newRow("smallest denormal loads exactly") << QByteArray("a+b") << kMinDenormal << 0.0 << 0.0;
    // A denormal double is a normal number in the extended format, whose exponent reaches much
    // lower, so loading it has to shift the significand up.
    QTest::newRow("largest denormal loads exactly") << QByteArray("a*b") << kMinNormal - kMinDenormal << 1.0 << 0.0;
    QTest::newRow("half the smallest denormal rounds to zero") << QByteArray("a*b") << kMinDenormal << 0.5 << 0.0;
    QTest::newRow("three quarters of it round up") << QByteArray("a*b") << kMinDenormal << 0.75 << 0.0;
    // One and a half times the smallest denormal is a tie between one and two of them, and the
    // even count, two, wins.
    QTest::newRow("denormal result rounds") << QByteArray("a*b") << 3 * kMinDenormal << 0.5 << 0.0;
    QTest::newRow("denormal rounds up to the smallest normal") << QByteArray("a*b") << kMinNormal - kMinDenormal << 1 + e52 << 0.0;
    QTest::newRow("far below denormals is zero") << QByteArray("a*b") << kMinDenormal << 1e-300 << 0.0;
    QTest::newRow("negative denormal") << QByteArray("a*b") << -kMinNormal << 0.1 << 0.0;
    // The product is still finite in the extended format and becomes infinite when it is converted
    // to double, so the two comparisons of this row see different kinds of value.
    QTest::newRow("beyond double's range is infinite") << QByteArray("a*b") << kMax << 10.0 << 0.0;
    // At the top of the range doubles are 2^971 apart. 2^970 is a tie that rounds up past the
    // largest double to infinity; 2^969 in the next row is a quarter of the distance and drops
    // out.
    QTest::newRow("largest double plus half its step overflows") << QByteArray("a+b") << kMax << std::ldexp(1.0, 970) << 0.0;
    QTest::newRow("largest double plus less stays") << QByteArray("a+b") << kMax << std::ldexp(1.0, 969) << 0.0;
    QTest::newRow("beyond double's range, negative") << QByteArray("a-step*b") << -kMax << kMax << 0.0;
    QTest::newRow("a tenth of the largest double") << QByteArray("a+step*b") << 0.0 << kMax << 0.0;
    // Infinities and NaNs, as doubled engine power reaches them.
    QTest::newRow("infinite engine") << QByteArray("a-step*b") << 500.0 << kInf << 0.0;
    // This is -infinity plus infinity, which has no value. The NaN that comes out must also have
    // the sign and the significand that the x87 unit gives it.
    QTest::newRow("infinity minus infinity") << QByteArray("a-step*b") << -kInf << -kInf << 0.0;
    QTest::newRow("infinity plus infinity") << QByteArray("a+b") << kInf << kInf << 0.0;
    QTest::newRow("zero times infinity") << QByteArray("a+step*b") << 1.0 << 0.0 * kInf << 0.0;
    QTest::newRow("product of zero and infinity") << QByteArray("a*b") << 0.0 << kInf << 0.0;
    QTest::newRow("infinity divided by infinity") << QByteArray("a/b") << kInf << -kInf << 0.0;
    QTest::newRow("number divided by infinity") << QByteArray("a/b") << -3.0 << kInf << 0.0;
    QTest::newRow("number divided by zero") << QByteArray("a/b") << -3.0 << 0.0 << 0.0;
    QTest::newRow("zero divided by zero") << QByteArray("a/b") << 0.0 << 0.0 << 0.0;
    QTest::newRow("infinite quotient plus top") << QByteArray("a/b+c") << kInf << 100.0 << 100.0;
    QTest::newRow("NaN plus number") << QByteArray("a+step*b") << quietNaN(1) << 3.0 << 0.0;
    QTest::newRow("number minus negative NaN") << QByteArray("a-step*b") << 3.0 << quietNaN(2, true) << 0.0;
    // Written as a bit pattern because quietNaN() sets the quiet bit in each case. Here it is
    // clear, and the addition has to set it while keeping the payload 5.
    QTest::newRow("signalling NaN becomes quiet") << QByteArray("a+b")
        << std::bit_cast<double>(std::uint64_t(0x7ff0000000000005)) << 1.0 << 0.0;
    // The sign plays no part while the payloads differ: 2 is larger than 1, so the negative NaN is
    // the result. In the next row the payloads are equal and the sign decides.
    QTest::newRow("of two NaNs the larger payload") << QByteArray("a+b") << quietNaN(1) << quietNaN(2, true) << 0.0;
    QTest::newRow("of two NaNs differing in sign the positive")
        << QByteArray("a+b") << quietNaN(2, true) << quietNaN(2) << 0.0;
    QTest::newRow("NaN times infinity") << QByteArray("a*b") << kInf << quietNaN(7) << 0.0;
    QTest::newRow("negated NaN") << QByteArray("-a") << quietNaN(3) << 0.0 << 0.0;
    QTest::newRow("NaN over hundred plus top") << QByteArray("a/b+c") << quietNaN(5, true) << 100.0 << 24.0;
}

void TestExtended80::operations()
{
    QFETCH(QByteArray, form);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, c);
    const long double native = evaluate<long double>(form, a, b, c);
    const Extended80 soft = evaluate<Extended80>(form, a, b, c);
    QCOMPARE(bitsOf(soft), bitsOf(native));
    // The conversion is a second rounding and can go wrong by itself. 1 + 2^-53 + 2^-70 loses the
    // last term in the extended format, becomes a tie between two doubles and ends at 1.0, where a
    // single rounding would have given 1 + 2^-52.
    QCOMPARE(bitsOf(double(soft)), bitsOf(double(native)));
}

void TestExtended80::truncation_data()
{
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("topAtZero");
    QTest::newRow("start") << 0.0 << 100;
    QTest::newRow("a step down") << 100.0162 << 100;
    // 199.99999999999997 / 100 + 100 is just under 102 and is cut to 101. Rounded to double before
    // the cut it would be 102, one pixel lower on the screen.
    QTest::newRow("just below a whole pixel in extended, on it in double") << 199.99999999999997 << 100;
    // -10050 / 100 + 100 is -0.5, which becomes 0; rounding down would give -1.
    QTest::newRow("climbing above the start cuts towards zero") << -10050.0 << 100;
    QTest::newRow("climbing just past zero") << -2400.0001 << 24;
    QTest::newRow("minus zero") << -0.0 << 24;
    QTest::newRow("largest top") << (2147483647.0 - 100) * 100 << 100;
    QTest::newRow("just below the largest int") << (2147483646.5 - 100) * 100 << 100;
    // C++ leaves a plain conversion to int undefined for values outside its range, for infinities
    // and for NaN. These rows check that both arithmetics still give the same number.
    QTest::newRow("beyond the largest int") << 1e12 << 100;
    QTest::newRow("smallest int") << (-2147483648.0 - 24) * 100 << 24;
    QTest::newRow("beyond the smallest int") << -1e300 << 24;
    QTest::newRow("infinite") << kInf << 100;
    QTest::newRow("minus infinite") << -kInf << 100;
    QTest::newRow("NaN") << quietNaN(0) << 100;
}

void TestExtended80::truncation()
{
    QFETCH(double, distance);
    QFETCH(int, topAtZero);
    QCOMPARE(Soft::spriteTop(distance, topAtZero), Native::spriteTop(distance, topAtZero));
}

void TestExtended80::flights_data()
{
    QTest::addColumn<int>("planet");
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("engineDoublings"); // the cheat code's, before Start
    QTest::addColumn<int>("fuelUse");
    // Each row has a seed of its own, so the planets do not fly the same random decisions.
    for (int planet = 0; planet < 3; ++planet) {
        const QByteArray name = Planets::kRows[planet].planet;
        QTest::newRow(name + ", a pilot with whims and a parachute") << planet << 1 + planet << 0 << 10;
        QTest::newRow(name + ", engine doubled three times") << planet << 11 + planet << 3 << 10;
        QTest::newRow(name + ", fuel that never runs out") << planet << 21 + planet << 0 << 0;
    }
    // 1019 doublings keep a starting value below 32 finite, so the overflow comes during the
    // flight. With 1030 the engine is infinite from the first step.
    QTest::newRow("engine doubled to the end of double's range") << 1 << 31 << 1019 << 10;
    QTest::newRow("engine doubled to infinity") << 0 << 32 << 1030 << 10;
}

void TestExtended80::flights()
{
    QFETCH(int, planet);
    QFETCH(int, seed);
    QFETCH(int, engineDoublings);
    QFETCH(int, fuelUse);
    const PlanetRow &p = Planets::kRows[planet];
    const bool onTheMoon = planet == 0;
    std::mt19937_64 random(seed);
    constexpr int kFlights = 300;
    constexpr int kMaxSteps = 5000;
    double gR = p.gRakete;
    for (int i = 0; i < engineDoublings; ++i)
        gR = gR * 2;
    long long steps = 0;
    for (int flight = 0; flight < kFlights; ++flight) {
        FlightState native, soft;
        // A pilot who brakes when the craft could no longer stop in the
        // height left (with a margin of their own), now and then switches
        // the engine by whim, and may open the parachute at some height.
        const double margin = std::uniform_real_distribution<double>(0.2, 1.5)(random);
        const double slack = std::uniform_real_distribution<double>(0, 30)(random);
        const double whim = std::uniform_real_distribution<double>(0, 0.2)(random);
        // A negative height is never reached while the loop runs, so those flights, about one in
        // eleven, go without a parachute.
        const double chuteAt = std::uniform_real_distribution<double>(-5000, 48000)(random);
        // The net deceleration with the engine on. From height h the craft can stop if its speed
        // is at most sqrt(2 * brake * h): on the moon 12 - 1.62 = 10.38, so from 50000 about 1019.
        const double brake = gR - p.fallbeschleunigung;
        // The step limit ends flights that hover or climb away and would never come down.
        for (int i = 0; i < kMaxSteps && native.h >= 0; ++i) {
            // A margin of 0.5 lowers the moon's limit at 50000 from 1019 to about 720, so the
            // pilot brakes at once; a margin above 1 brakes late and may crash. max() keeps the
            // root's argument from being negative, and gives 0 for a NaN, since 0.0 < NaN is
            // false.
            bool engine = native.v > std::sqrt(std::max(0.0, 2 * brake * margin * native.h)) + slack;
            if (std::uniform_real_distribution<double>(0, 1)(random) < whim)
                engine = !engine;
            // Decisions are taken from the native flight and given to both, so a difference can
            // come from the arithmetic alone. The parachute is taken back in if the craft climbs
            // above chuteAt again.
            native.chuteOut = soft.chuteOut = native.h < chuteAt;
            native.step<Native>(p, engine, gR, fuelUse, onTheMoon);
            soft.step<Soft>(p, engine, gR, fuelUse, onTheMoon);
            ++steps;
            // Compared after each step, so that the message names the first one that differs. The
            // sprite tops, gauge and progress are not fed back into the flight, and an error in
            // them would show nowhere else.
            const bool same = sameBits(soft.t, native.t) && sameBits(soft.v, native.v)
                && sameBits(soft.s, native.s) && sameBits(soft.h, native.h)
                && Soft::spriteTop(soft.s, 100) == Native::spriteTop(native.s, 100)
                && Soft::spriteTop(soft.s, 24) == Native::spriteTop(native.s, 24)
                && sameBits(Soft::gaugeValue(soft.v), Native::gaugeValue(native.v))
                && sameBits(Soft::progress(soft.h), Native::progress(native.h));
            if (!same)
                QFAIL("flight " + QByteArray::number(flight) + ", step " + QByteArray::number(i)
                      + ": t v s h " + bitsOf(soft.t) + ' ' + bitsOf(soft.v) + ' ' + bitsOf(soft.s) + ' '
                      + bitsOf(soft.h) + " against " + bitsOf(native.t) + ' ' + bitsOf(native.v) + ' '
                      + bitsOf(native.s) + ' ' + bitsOf(native.h));
            if (!std::isfinite(native.v) || !std::isfinite(native.s))
                break; // nothing changes any more
        }
    }
    // Guards against a loop that compares nothing: each flight starts at 50000 and therefore makes
    // at least one step.
    QVERIFY(steps >= kFlights);
}

QTEST_APPLESS_MAIN(TestExtended80)
#include "tst_extended80.moc"
