#pragma once

#include <QString>

#include <cstdint>

namespace ReadoutFormat {

// A number with two decimals as the readouts show it: halves rounded away
// from zero, at most 10 significant digits, no thousands separator, no
// "-0,00"; from 11 integer digits on in scientific form ("1,5E12").
QString fixed2(double x, const QString &decimalSeparator);

// Decimal digits, no separators.
QString integer(std::int32_t value);

// The user's decimal separator, from the locale of the environment
// (LC_ALL, LC_NUMERIC, LANG), read with Qt's own locale data.
QString systemDecimalSeparator();

} // namespace ReadoutFormat
