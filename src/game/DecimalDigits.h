#pragma once

// The digits of a double as the readouts and the replay tool's dumps write
// them: with a point, in the forms of std::to_chars. Where the C++ library
// cannot write floating-point numbers that way (emscripten's), the C
// library's exact printf takes its place; CMake picks the implementation.
// Each writes into [first, last) and returns the end of what it wrote;
// the room must suffice (no terminating NUL is written by contract, though
// one byte past the end may be used).
namespace DecimalDigits {

// std::to_chars(first, last, value, std::chars_format::fixed, decimals)
char *fixed(char *first, char *last, double value, int decimals);

// std::to_chars(first, last, value, std::chars_format::scientific, digits)
char *scientific(char *first, char *last, double value, int digits);

// std::to_chars(first, last, value): the shortest text that reads back to
// value, in fixed or scientific form, whichever is shorter.
char *shortest(char *first, char *last, double value);

} // namespace DecimalDigits
