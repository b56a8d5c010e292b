#include "game/DecimalDigits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// printf writes every digit exactly and rounds the last one correctly, as
// to_chars does. Its decimal point is the C locale's here: the only locale
// the browser's C library has.

namespace {

// The most digits double's shortest form ever needs.
constexpr int kMaxShortestDigits = 17;

char *written(char *first, char *last, int length)
{
    return first + std::min<long>(length, last - first - 1);
}

} // namespace

namespace DecimalDigits {

char *fixed(char *first, char *last, double value, int decimals)
{
    return written(first, last, std::snprintf(first, last - first, "%.*f", decimals, value));
}

char *scientific(char *first, char *last, double value, int digits)
{
    return written(first, last, std::snprintf(first, last - first, "%.*e", digits, value));
}

char *shortest(char *first, char *last, double value)
{
    if (!std::isfinite(value))
        return written(first, last, std::snprintf(first, last - first, "%g", value));
    // The fewest significant digits that read back to the value; printf
    // gives the nearest such text.
    char sci[40];
    int sciLength = 0;
    for (int precision = 0; precision < kMaxShortestDigits; ++precision) {
        sciLength = std::snprintf(sci, sizeof sci, "%.*e", precision, value);
        if (std::strtod(sci, nullptr) == value)
            break;
    }
    // "[-]d[.ddd]e±XX": the digits and the decimal exponent.
    const char *p = sci;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[kMaxShortestDigits + 1];
    int count = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    const int exponent = std::atoi(p + 1);

    // The fixed form: a whole number is written with all its digits, as
    // printf's %.0f does; otherwise the shortest digits with a point.
    char fixedText[400];
    int fixedLength = 0;
    if (exponent >= count - 1) {
        fixedLength = std::snprintf(fixedText, sizeof fixedText, "%.0f", value);
    } else {
        char *q = fixedText;
        if (negative)
            *q++ = '-';
        if (exponent < 0) {
            *q++ = '0';
            *q++ = '.';
            for (int i = 0; i < -exponent - 1; ++i)
                *q++ = '0';
            std::memcpy(q, digits, count);
            q += count;
        } else {
            std::memcpy(q, digits, exponent + 1);
            q += exponent + 1;
            *q++ = '.';
            std::memcpy(q, digits + exponent + 1, count - exponent - 1);
            q += count - exponent - 1;
        }
        fixedLength = int(q - fixedText);
    }
    // The shorter of the two, the fixed one when they are as long.
    const char *text = fixedLength <= sciLength ? fixedText : sci;
    const int length = fixedLength <= sciLength ? fixedLength : sciLength;
    const int n = std::min<int>(length, int(last - first));
    std::memcpy(first, text, n);
    return first + n;
}

} // namespace DecimalDigits
