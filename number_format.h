// Reals as the home platform's number formatter writes them. It writes the
// exponent of scientific notation with at least three digits (1e+006), or with
// at least two when the environment variable PRINTF_EXPONENT_DIGITS begins with
// 0, 1 or 2. Reals are otherwise written as printf's %g would: correctly
// rounded, ties to even.

#ifndef HINDED_NUMBER_FORMAT_H
#define HINDED_NUMBER_FORMAT_H

#include <charconv>
#include <ios>
#include <locale>
#include <string>

// The least number of exponent digits for the value of PRINTF_EXPONENT_DIGITS
// (null when it is not set).
int exponent_digits(const char* setting);

// value in general or scientific notation with the given precision, as %g or %e
// would write it, but with at least min_exponent_digits exponent digits.
std::string format_real(double value, int precision, std::chars_format format, int min_exponent_digits);

// Gives a stream the home platform's real-number format. Only general and
// scientific notation change; fixed, hexadecimal and showpoint output are left to
// the standard facet, as are integers.
class real_put : public std::num_put<char> {
public:
    explicit real_put(int min_exponent_digits, std::size_t refs = 0);

protected:
    iter_type do_put(iter_type out, std::ios_base& str, char_type fill, double value) const override;

private:
    int min_exponent_digits_;
};

#endif
