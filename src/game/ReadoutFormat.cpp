#include "game/ReadoutFormat.h"

#include "game/DecimalDigits.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kPrecision = 10; // significant digits at most
constexpr int kDecimals = 2;
// Sign, eight integer digits, point, two decimals, and room to spare.
constexpr int kShortCapacity = 24;

// Enough digits to write any double exactly, so that rounding sees the
// true value and a half is a true half.
constexpr int kExactDigits = 767;

// Below this every number keeps both decimals within the precision.
constexpr double kTwoDecimalsBelow = 1e8;

// The readouts' numbers, straight to the two digits shown: the digits round
// the exact value correctly, halves to even; a true half (only a multiple
// of 1/8 can end in an exact 5 in the third decimal) goes away from zero.
// Writes "[-]d…d.dd" with a point and returns the length, or 0 when the
// number is too large for this.
int shortFixed2(double x, char *out, int capacity)
{
    const double a = std::fabs(x);
    if (!(a < kTwoDecimalsBelow))
        return 0;
    char *p = out + 1; // room for the sign
    char *end = out + capacity;
    const double eighths = a * 8;
    if (eighths == std::floor(eighths) && std::fmod(eighths, 2.0) == 1.0) {
        const auto cents = static_cast<std::int64_t>(std::ceil(a * 100));
        auto res = std::to_chars(p, end, cents / 100);
        *res.ptr = '.';
        const int rest = int(cents % 100);
        res.ptr[1] = char('0' + rest / 10);
        res.ptr[2] = char('0' + rest % 10);
        end = res.ptr + 3;
    } else {
        end = DecimalDigits::fixed(p, end, a, kDecimals);
    }
    // No "-0.00": a number that rounds to zero has no sign.
    const bool zero = std::all_of(p, end, [](char c) { return c == '0' || c == '.'; });
    if (x < 0 && !zero) {
        out[0] = '-';
        return int(end - out);
    }
    std::copy(p, end, out);
    return int(end - p);
}

// Every double, also those with ten and more integer digits.
QString exactFixed2(double x, const QString &sep)
{
    char buf[kExactDigits + 16];
    const char *const written = DecimalDigits::scientific(buf, buf + sizeof buf, std::fabs(x), kExactDigits);
    // buf holds "d.ddd…e±XX"; gather the digits and the decimal exponent.
    char digits[kExactDigits + 2];
    int n = 0;
    const char *p = buf;
    for (; p < written && *p != 'e'; ++p) {
        if (*p != '.')
            digits[n++] = *p;
    }
    // The digits end without a terminating NUL: read the exponent within the
    // output only, or whatever the stack holds behind it joins its digits.
    int exponent = 0;
    const char *e = p + 1;
    if (e < written && *e == '+')
        ++e;
    std::from_chars(e, written, exponent);
    const int intDigits = exponent + 1; // digits before the separator

    // Keep as many leading digits as the precision and the two decimals allow.
    const int keep = std::min(kPrecision, intDigits + kDecimals);
    std::int64_t mantissa = 0;
    int scale = intDigits - keep; // power of ten of the last kept digit
    if (keep >= 0) {
        for (int i = 0; i < keep; ++i)
            mantissa = mantissa * 10 + (digits[i] - '0');
        if (digits[keep] >= '5')
            ++mantissa;
    }
    if (mantissa == 0)
        return QStringLiteral("0") + sep + QStringLiteral("00");

    const QString sign = x < 0 ? QStringLiteral("-") : QString();
    QString m = QString::number(mantissa);
    if (m.size() + scale > kPrecision) {
        // Scientific: significant digits without trailing zeros.
        const int exp10 = int(m.size()) + scale - 1;
        while (m.endsWith(QLatin1Char('0')))
            m.chop(1);
        QString text = sign + m.left(1);
        if (m.size() > 1)
            text += sep + m.mid(1);
        return text + QStringLiteral("E") + QStringLiteral("%1").arg(exp10, 2, 10, QLatin1Char('0'));
    }
    if (scale >= 0)
        return sign + m + QString(scale, QLatin1Char('0')) + sep + QStringLiteral("00");
    const int fraction = -scale;
    if (m.size() <= fraction)
        m = QString(fraction + 1 - m.size(), QLatin1Char('0')) + m;
    QString text = sign + m.left(m.size() - fraction) + sep + m.right(fraction);
    if (fraction < kDecimals)
        text += QString(kDecimals - fraction, QLatin1Char('0'));
    return text;
}

} // namespace

namespace ReadoutFormat {

QString fixed2(double x, const QString &sep)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buf[kShortCapacity];
    const int n = shortFixed2(x, buf, kShortCapacity);
    if (n == 0)
        return exactFixed2(x, sep);
    QString text = QString::fromLatin1(buf, n);
    return sep == QLatin1String(".") ? text : text.replace(QLatin1Char('.'), sep);
}

Readout::Readout(const QString &prefix, const QString &suffix, const QString &decimalSeparator)
    : m_prefix(prefix), m_suffix(suffix), m_separator(decimalSeparator)
{
}

QString Readout::characters() const
{
    // The scientific form of numbers beyond ten digits is left out: only
    // cheating gets there.
    return QStringLiteral("0123456789-") + m_separator + m_prefix.right(1) + m_suffix.left(1);
}

const QString &Readout::fixed2(double x)
{
    char buf[kShortCapacity];
    const int n = std::isfinite(x) ? shortFixed2(x, buf, kShortCapacity) : 0;
    if (n == 0)
        return write(ReadoutFormat::fixed2(x, m_separator));
    QString &text = next();
    text.append(m_prefix);
    for (int i = 0; i < n; ++i) {
        if (buf[i] == '.')
            text.append(m_separator);
        else
            text.append(QLatin1Char(buf[i]));
    }
    text.append(m_suffix);
    return text;
}

const QString &Readout::integer(std::int32_t value)
{
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    QString &text = next();
    text.append(m_prefix);
    text.append(QLatin1String(buf, int(end - buf)));
    text.append(m_suffix);
    return text;
}

QString &Readout::next()
{
    // The label holds one of the two texts, the last one that differed
    // from the one before; the other is written over in its own buffer.
    if (!m_texts[m_current].isDetached() || m_texts[m_current ^ 1].isDetached())
        m_current ^= 1;
    QString &text = m_texts[m_current];
    text.resize(0);
    return text;
}

const QString &Readout::write(const QString &number)
{
    QString &text = next();
    text.append(m_prefix);
    text.append(number);
    text.append(m_suffix);
    return text;
}

QString systemDecimalSeparator()
{
    // QLocale() is the system locale unless a program chose another.
    return QLocale().decimalPoint();
}

} // namespace ReadoutFormat
