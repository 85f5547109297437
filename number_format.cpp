/*
 * Puts a number facet for streams on top of std::to_chars. real_put::do_put reads the stream's
 * flags, precision and width, has format_real make the digits, then applies the locale's point,
 * sign, case and padding itself. format_real knows no stream or locale, so its text always has '.'
 * and a lower-case 'e' when do_put takes it over.
 */
#include "number_format.h"

#include <algorithm>
#include <cctype>

int exponent_digits(const char* setting)
{
    // Only the first character counts, so "10" gives 2 as well.
    if (setting != nullptr && setting[0] >= '0' && setting[0] <= '2')
        return 2;
    return 3;
}

std::string format_real(double value, int precision, std::chars_format format, int min_exponent_digits)
{
    if (precision < 0)
        precision = 6; // as printf treats a negative precision
    // Sign, digits, point, "e+308", and the zeros of 0.0001: well within 32 more.
    std::string s(static_cast<std::size_t>(precision) + 32, '\0');
    auto [end, ec] = std::to_chars(s.data(), s.data() + s.size(), value, format, precision);
    s.resize(ec == std::errc() ? static_cast<std::size_t>(end - s.data()) : 0);

    // Plain notation, "inf" and "nan" hold no 'e' and pass unchanged.
    auto e = s.find('e');
    if (e != std::string::npos) {
        // For "1e+06", e is 1 and digits is 5 - 3 = 2, so a minimum of 3 inserts one zero at index
        // 3: "1e+006".
        std::size_t digits = s.size() - (e + 2); // after the e and the sign
        if (digits < static_cast<std::size_t>(min_exponent_digits))
            s.insert(e + 2, static_cast<std::size_t>(min_exponent_digits) - digits, '0');
    }
    return s;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): refs is std::num_put's own last parameter
real_put::real_put(int min_exponent_digits, std::size_t refs)
    : std::num_put<char>(refs), min_exponent_digits_(min_exponent_digits)
{
}

real_put::iter_type real_put::do_put(iter_type out, std::ios_base& str, char_type fill, double value) const
{
    const auto flags = str.flags();
    const auto field = flags & std::ios_base::floatfield;
    // Both floatfield bits together mean hexadecimal. This return must come before the width is
    // reset, since the standard facet pads by it.
    if (field == std::ios_base::fixed || field == std::ios_base::floatfield || (flags & std::ios_base::showpoint))
        return std::num_put<char>::do_put(out, str, fill, value);

    auto format = field == std::ios_base::scientific ? std::chars_format::scientific : std::chars_format::general;
    // The cap keeps the cast within int and format_real's buffer below 33 KB.
    auto precision = str.precision() > 0x7fff ? 0x7fff : static_cast<int>(str.precision());
    std::string s = format_real(value, precision, format, min_exponent_digits_);

    std::replace(s.begin(), s.end(), '.', std::use_facet<std::numpunct<char>>(str.getloc()).decimal_point());
    if ((flags & std::ios_base::showpos) && s[0] != '-')
        s.insert(s.begin(), '+');
    // Must follow format_real, which searches for a lower-case 'e'.
    if (flags & std::ios_base::uppercase)
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });

    // Padding as the standard facet does it: to the field width, then the width is spent.
    std::size_t width = str.width() > 0 ? static_cast<std::size_t>(str.width()) : 0;
    str.width(0);
    // The comparison keeps the unsigned subtraction from wrapping when the text is wider than the
    // field.
    std::size_t pad = width > s.size() ? width - s.size() : 0;
    const auto adjust = flags & std::ios_base::adjustfield;
    // Right adjustment, or none set, pads in front.
    std::size_t at = 0;
    if (adjust == std::ios_base::left)
        at = s.size();
    else if (adjust == std::ios_base::internal && (s[0] == '-' || s[0] == '+'))
        at = 1;
    s.insert(at, pad, fill);
    return std::copy(s.begin(), s.end(), out);
}
