// An independent way to the home console's real-number format, for checking
// format_real: the C library's %.6g, with the exponent then widened to at least
// three digits.
#ifndef HINDED_REFERENCE_FORMAT_H
#define HINDED_REFERENCE_FORMAT_H

#include <cstdio>
#include <cstring>
#include <string>

inline std::string reference_format(double value)
{
    char text[64];
    int n = std::snprintf(text, sizeof text, "%.6g", value);
    std::string s(text, static_cast<std::size_t>(n));
    auto e = s.find('e');
    if (e == std::string::npos)
        return s;
    // Whatever width the C library gave the exponent, rewrite it with at least three digits.
    std::string digits = s.substr(e + 2);
    digits.erase(0, digits.find_first_not_of('0'));
    while (digits.size() < 3)
        digits.insert(digits.begin(), '0');
    return s.substr(0, e + 2) + digits;
}

#endif
