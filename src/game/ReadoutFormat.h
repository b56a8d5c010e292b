#pragma once

#include <QString>

#include <cstdint>

namespace ReadoutFormat {

// A number with two decimals as the readouts show it: halves rounded away
// from zero, at most 10 significant digits, no thousands separator, no
// "-0,00"; from 11 integer digits on in scientific form ("1,5E12").
QString fixed2(double x, const QString &decimalSeparator);

// One readout's text, prefix + number + suffix, rewritten in place: a
// flight step writes its readouts without allocating.
class Readout
{
public:
    Readout(const QString &prefix, const QString &suffix, const QString &decimalSeparator);

    // The texts stay valid until the next write but one.
    const QString &fixed2(double x);
    const QString &integer(std::int32_t value);

    // Every character a number may bring, with its neighbours in the text.
    QString characters() const;

private:
    QString &next();
    const QString &write(const QString &number);

    QString m_prefix;
    QString m_suffix;
    QString m_separator;
    QString m_texts[2];
    int m_current = 0;
};

// The user's decimal separator, from the locale of the environment
// (LC_ALL, LC_NUMERIC, LANG), read with Qt's own locale data.
QString systemDecimalSeparator();

} // namespace ReadoutFormat
