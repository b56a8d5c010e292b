/*
 * Forwards each call to std::to_chars and returns only its end pointer; the error code is dropped.
 */
#include "game/DecimalDigits.h"

#include <charconv>

namespace DecimalDigits {

char *fixed(char *first, char *last, double value, int decimals)
{
    // When the text does not fit, ptr equals last and the range's contents are unspecified.
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals).ptr;
}

char *scientific(char *first, char *last, double value, int digits)
{
    return std::to_chars(first, last, value, std::chars_format::scientific, digits).ptr;
}

char *shortest(char *first, char *last, double value)
{
    return std::to_chars(first, last, value).ptr;
}

} // namespace DecimalDigits
