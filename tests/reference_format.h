// An independent way to the home console's real-number format, for checking
// format_real: the C library's %.6g, with the exponent then widened to at least
// three digits, or to as many as min_exponent_digits asks.
#ifndef HINDED_REFERENCE_FORMAT_H
#define HINDED_REFERENCE_FORMAT_H

#include <cstdio>
#include <cstring>
#include <string>

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the value first, then its digits, as format_real has them
inline std::string reference_format(double value, std::size_t min_exponent_digits = 3)
{
    char text[64];
    int n = std::snprintf(text, sizeof text, "%.6g", value);
    std::string s(text, static_cast<std::size_t>(n));
    auto e = s.find('e');
    if (e == std::string::npos)
        return s;
    // Whatever width the C library gave the exponent, rewrite it with at least that many digits.
    std::string digits = s.substr(e + 2);
    digits.erase(0, digits.find_first_not_of('0'));
    while (digits.size() < min_exponent_digits)
        digits.insert(digits.begin(), '0');
    return s.substr(0, e + 2) + digits;
}

#endif
