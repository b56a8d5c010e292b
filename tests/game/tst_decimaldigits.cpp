// The printf implementation of DecimalDigits (the browser's) against the
// C++ library's to_chars (the desktop's): the same text for every number
// a readout or a dump can show.

#include "game/DecimalDigits.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

// The browser's implementation, built into this test under another name
// (tests/game/CMakeLists.txt).
namespace PrintfDigits {
// These three repeat signatures that no included header declares. If the parameters change there,
// they must change here too, or the test no longer links.
char *fixed(char *first, char *last, double value, int decimals);
char *scientific(char *first, char *last, double value, int digits);
char *shortest(char *first, char *last, double value);
} // namespace PrintfDigits

namespace {

// No double needs more than 767 significant decimal digits to be written out exactly.
constexpr int kExactDigits = 767;

// Runs one writer on a local buffer and takes the text up to the end pointer it returns, so the
// writer need not add a terminating zero.
template <class Write>
QByteArray text(Write write)
{
    // The 16 extra bytes hold what surrounds the digits, such as a sign, a point and an exponent
    // like e-324.
    char buf[kExactDigits + 16];
    const char *end = write(buf, buf + sizeof buf);
    return QByteArray(buf, int(end - buf));
}

} // namespace

class TestDecimalDigits : public QObject
{
    Q_OBJECT
private slots:
    void sameText_data();
    void sameText();
    void sameTextForRandomDoubles();
};

void TestDecimalDigits::sameText_data()
{
    // The values sit where two implementations could part. 0.125 is exact in binary and so a true
    // tie at two decimals, while its neighbour lies just below. 123456789012345680000 takes 21
    // characters in full and 22 with an exponent.
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("minus zero") << -0.0;
    QTest::newRow("a tenth") << 0.1;
    QTest::newRow("first step's height") << 49899.9838;
    QTest::newRow("velocity") << 1000.162;
    QTest::newRow("a half in the third decimal") << 0.125;
    QTest::newRow("just below a half") << 0.12499999999999999;
    QTest::newRow("negative") << -311.25;
    QTest::newRow("small") << 1e-7;
    QTest::newRow("smallest denormal") << std::numeric_limits<double>::denorm_min();
    QTest::newRow("whole number") << 100.0;
    QTest::newRow("large whole number, fixed is shorter") << 123456789012345680000.0;
    QTest::newRow("ten to the 22") << 1e22;
    QTest::newRow("ten to the 23, not exact") << 1e23;
    QTest::newRow("largest double") << std::numeric_limits<double>::max();
    QTest::newRow("tie between the forms") << 1e15;
    QTest::newRow("hundred million") << 1e8;
    QTest::newRow("ten digits") << 1234567890.125;
}

void TestDecimalDigits::sameText()
{
    QFETCH(double, value);
    for (const int decimals : {0, 2}) {
        // Values from 1e300 up are replaced by 0 for the fixed form, so the largest double is
        // compared in the other two forms alone.
        QCOMPARE(text([&](char *f, char *l) { return PrintfDigits::fixed(f, l, std::fabs(value) < 1e300 ? value : 0, decimals); }),
                 text([&](char *f, char *l) { return DecimalDigits::fixed(f, l, std::fabs(value) < 1e300 ? value : 0, decimals); }));
    }
    // With this many digits asked for, a wrong digit far behind the point shows up instead of
    // being rounded away.
    QCOMPARE(text([&](char *f, char *l) { return PrintfDigits::scientific(f, l, value, kExactDigits); }),
             text([&](char *f, char *l) { return DecimalDigits::scientific(f, l, value, kExactDigits); }));
    QCOMPARE(text([&](char *f, char *l) { return PrintfDigits::shortest(f, l, value); }),
             text([&](char *f, char *l) { return DecimalDigits::shortest(f, l, value); }));
}

void TestDecimalDigits::sameTextForRandomDoubles()
{
    // The fixed seed repeats the same numbers on each run, so a failure can be reproduced.
    std::mt19937_64 random(32);
    for (int i = 0; i < 20000; ++i) {
        // Flight values and any bit pattern at all, alike.
        double value = i % 2 ? std::uniform_real_distribution<double>(-60000, 60000)(random)
                             : std::bit_cast<double>(random());
        // About one in 2048 random bit patterns has all exponent bits set and is an infinity or a
        // NaN; those are left out.
        if (!std::isfinite(value))
            continue;
        const QByteArray mine = text([&](char *f, char *l) { return PrintfDigits::shortest(f, l, value); });
        const QByteArray theirs = text([&](char *f, char *l) { return DecimalDigits::shortest(f, l, value); });
        QVERIFY2(mine == theirs, mine + " against " + theirs);
        // All values from the flight range pass this. Of the bit patterns mostly tiny ones do,
        // which checks how numbers near zero are rounded and signed.
        if (std::fabs(value) < 1e8) {
            const QByteArray a = text([&](char *f, char *l) { return PrintfDigits::fixed(f, l, value, 2); });
            const QByteArray b = text([&](char *f, char *l) { return DecimalDigits::fixed(f, l, value, 2); });
            QVERIFY2(a == b, a + " against " + b);
        }
    }
}

QTEST_APPLESS_MAIN(TestDecimalDigits)
#include "tst_decimaldigits.moc"
