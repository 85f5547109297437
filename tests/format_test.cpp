#include <cfloat>
#include <charconv>
#include <cstdlib>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "number_format.h"

namespace {

struct Real {
    double value;
    const char* text; // with three exponent digits, as the home console writes it
};

// The value, written exactly as the shortest text that reads back as it.
std::string shortest(double value)
{
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// What a failure shows of a case; GoogleTest would show the struct's raw bytes.
void PrintTo(const Real& real, std::ostream* out) { *out << shortest(real.value) << " as \"" << real.text << '"'; }

// Each case is named after its value, so that a test's name is the same on
// every run and every build: -7.25 is minus7_25, 1e-05 is 1eminus05.
std::string case_name(const testing::TestParamInfo<Real>& info)
{
    std::string name;
    for (char c : shortest(info.param.value)) {
        if (c == '-')
            name += "minus";
        else if (c == '+')
            name += "plus";
        else if (c == '.')
            name += '_';
        else
            name += c;
    }
    return name;
}

class RealFormat : public testing::TestWithParam<Real> {};

TEST_P(RealFormat, GeneralPrecisionSix)
{
    EXPECT_EQ(format_real(GetParam().value, 6, std::chars_format::general, 3), GetParam().text);
}

// The cases stand in groups under their comments.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Values, RealFormat, testing::Values(
    // Plain notation for decimal exponents -4 to 5, trailing zeros dropped.
    Real{0.0, "0"}, Real{-0.0, "-0"}, Real{1.0, "1"}, Real{-7.25, "-7.25"},
    Real{123456.0, "123456"}, Real{0.0001, "0.0001"}, Real{0.000123456789, "0.000123457"},
    // The notation follows the exponent after rounding.
    Real{99999.96, "100000"}, Real{999999.4, "999999"}, Real{999999.5, "1e+006"},
    Real{9.9999996e-5, "0.0001"}, Real{9.99994e-5, "9.99994e-005"},
    // Scientific notation: at least three exponent digits, both signs.
    Real{1e6, "1e+006"}, Real{3.4e6, "3.4e+006"}, Real{-2.4e6, "-2.4e+006"}, Real{1e-5, "1e-005"},
    Real{1234567.0, "1.23457e+006"}, Real{1e100, "1e+100"}, Real{1e-300, "1e-300"},
    // Single-precision values widened to double, as the dialogue writes them.
    Real{100.2f, "100.2"}, Real{-0.19999695f, "-0.199997"}, Real{0.8000031f, "0.800003"},
    Real{2147483648.0f, "2.14748e+009"}, Real{FLT_MAX, "3.40282e+038"},
    Real{FLT_MIN, "1.17549e-038"}, Real{std::numeric_limits<float>::denorm_min(), "1.4013e-045"},
    Real{std::numeric_limits<double>::denorm_min(), "4.94066e-324"},
    // Exact ties at the sixth digit go to the even digit; anything above a tie goes up.
    Real{1.015625, "1.01562"}, Real{1.046875, "1.04688"}, Real{1000005.0, "1e+006"},
    Real{1000015.0, "1.00002e+006"}, Real{1.0156250000000002, "1.01563"}),
    case_name);
// clang-format on

TEST(RealFormat, OtherPrecisionsAndScientific)
{
    EXPECT_EQ(format_real(3.14159, 3, std::chars_format::general, 3), "3.14");
    EXPECT_EQ(format_real(0.125, 2, std::chars_format::general, 3), "0.12");
    EXPECT_EQ(format_real(150.0, 0, std::chars_format::general, 3), "2e+002"); // precision 0 is 1
    EXPECT_EQ(format_real(1234.5, 6, std::chars_format::scientific, 3), "1.234500e+003");
    EXPECT_EQ(format_real(1234.5, 2, std::chars_format::scientific, 2), "1.23e+03");
    EXPECT_EQ(format_real(1e6, -1, std::chars_format::general, 3), "1e+006"); // negative is 6
}

TEST(RealFormat, ExponentDigitsSetting)
{
    EXPECT_EQ(format_real(1e6, 6, std::chars_format::general, 2), "1e+06");
    EXPECT_EQ(format_real(1e-5, 6, std::chars_format::general, 2), "1e-05");
    EXPECT_EQ(format_real(1e100, 6, std::chars_format::general, 2), "1e+100");

    struct Setting {
        const char* value;
        int digits;
    };
    // clang-format off
    for (auto s : {Setting{nullptr, 3}, Setting{"", 3}, Setting{"0", 2}, Setting{"1", 2},
                   Setting{"2", 2}, Setting{"2 digits", 2}, Setting{"3", 3}, Setting{"9", 3},
                   Setting{"two", 3}, Setting{" 2", 3}, Setting{"-1", 3}})
        EXPECT_EQ(exponent_digits(s.value), s.digits) << (s.value ? s.value : "(unset)");
    // clang-format on
}

std::string written(void (*write)(std::ostream&), int digits = 3)
{
    std::ostringstream out;
    out.imbue(std::locale(out.getloc(), new real_put(digits)));
    write(out);
    return out.str();
}

TEST(RealPut, StreamInsertion)
{
    EXPECT_EQ(written([](std::ostream& o) { o << 1e6f << ' ' << 3.4e6f << ' ' << 100.2f; }), "1e+006 3.4e+006 100.2");
    EXPECT_EQ(written([](std::ostream& o) { o << 1e6f; }, 2), "1e+06");
    // Integers never take scientific notation.
    EXPECT_EQ(written([](std::ostream& o) { o << 1000000 << ' ' << -2147483647 - 1; }), "1000000 -2147483648");
    EXPECT_EQ(written([](std::ostream& o) { o << std::setprecision(3) << 3.14159; }), "3.14");
    EXPECT_EQ(written([](std::ostream& o) { o << std::scientific << 1234.5; }), "1.234500e+003");
    EXPECT_EQ(written([](std::ostream& o) { o << std::uppercase << 1e6 << std::showpos << ' ' << 1.5; }), "1E+006 +1.5");
    EXPECT_EQ(written([](std::ostream& o) { o << std::fixed << 1e6; }), "1000000.000000");
}

TEST(RealPut, FieldWidthAndFill)
{
    EXPECT_EQ(written([](std::ostream& o) { o << std::setw(8) << 1.5 << '|' << 2.5; }), "     1.5|2.5");
    EXPECT_EQ(written([](std::ostream& o) { o << std::left << std::setfill('*') << std::setw(8) << 1e6; }), "1e+006**");
    EXPECT_EQ(written([](std::ostream& o) { o << std::internal << std::setw(8) << -1.5; }), "-    1.5");
}

} // namespace
