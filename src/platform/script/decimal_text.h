// A decimal number read as std::strtod reads it, bit for bit, but at once
// for the plain form the journal writes its times in (digits, maybe a point
// and more digits, fifteen digits at most): such a number is a whole number
// below 2^53 over a power of ten below 10^16, both exact in a double, so one
// division rounds it as strtod does. Any other text goes to strtod.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

inline double readDecimal(const char* text, char** end)
{
    static constexpr std::array<double, 16> powers = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* p = text;
    std::uint64_t whole = 0;
    int digits = 0, fraction = 0;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (; digit(*p); ++p, ++digits)
        whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
    if (*p == '.')
        for (++p; digit(*p); ++p, ++digits, ++fraction)
            whole = whole * 10 + static_cast<std::uint64_t>(*p - '0');
    // An exponent, a hexadecimal number, a sign, spaces, "inf" or too many
    // digits: strtod's own.
    if (digits == 0 || digits > 15 || *p == 'e' || *p == 'E' || *p == 'x' || *p == 'X')
        return std::strtod(text, end);
    if (end)
        *end = const_cast<char*>(p);
    return static_cast<double>(whole) / powers[static_cast<std::size_t>(fraction)];
}
