#include "game/ReadoutFormat.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kPrecision = 10; // significant digits at most
constexpr int kDecimals = 2;

// Enough digits to write any double exactly, so that rounding sees the
// true value and a half is a true half.
constexpr int kExactDigits = 767;

} // namespace

namespace ReadoutFormat {

QString fixed2(double x, const QString &sep)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    char buf[kExactDigits + 16];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x),
                                   std::chars_format::scientific, kExactDigits);
    // buf holds "d.ddd…e±XX"; gather the digits and the decimal exponent.
    char digits[kExactDigits + 2];
    int n = 0;
    const char *p = buf;
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.')
            digits[n++] = *p;
    }
    // to_chars writes no terminating NUL: read the exponent within the
    // output only, or whatever the stack holds behind it joins its digits.
    int exponent = 0;
    const char *e = p + 1;
    if (e < res.ptr && *e == '+')
        ++e;
    std::from_chars(e, res.ptr, exponent);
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

QString integer(std::int32_t value)
{
    return QString::number(value);
}

QString systemDecimalSeparator()
{
    // QLocale() is the system locale unless a program chose another.
    return QLocale().decimalPoint();
}

} // namespace ReadoutFormat
