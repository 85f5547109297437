// format_real against the C library's printf, on samples of single-precision values.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "number_format.h"
#include "reference_format.h"

namespace {

float from_bits(std::uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void expect_as_reference(const std::vector<float>& values)
{
    int mismatches = 0;
    for (float f : values) {
        if (!std::isfinite(f))
            continue;
        auto ours = format_real(f, 6, std::chars_format::general, 3);
        auto reference = reference_format(f);
        if (ours != reference && ++mismatches <= 10)
            ADD_FAILURE() << std::hexfloat << f << ": " << ours << " but the reference writes " << reference;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(ReferenceFormat, RandomBitPatterns)
{
    constexpr int count = 200000;
    std::mt19937 random(20261220); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same sample on every run
    std::vector<float> values;
    values.reserve(count);
    for (int i = 0; i < count; i++)
        values.push_back(from_bits(static_cast<std::uint32_t>(random())));
    expect_as_reference(values);
}

TEST(ReferenceFormat, PowersOfTenAndTheirNeighbours)
{
    std::vector<float> values;
    for (int e = -45; e <= 38; e++) {
        float p = static_cast<float>(std::pow(10.0, e));
        float below = p;
        float above = p;
        for (int k = 0; k < 4; k++) {
            values.insert(values.end(), {below, -below, above, -above});
            below = std::nextafter(below, 0.0f);
            above = std::nextafter(above, std::numeric_limits<float>::infinity());
        }
    }
    expect_as_reference(values);
}

TEST(ReferenceFormat, TiesAtTheSixthDigit)
{
    // n * 10^k, with n of seven digits ending in 5, is a tie at six digits. It is
    // m * 2^k with m = n * 5^k, a float when m is a whole number below 2^24.
    std::vector<float> values;
    for (std::int64_t n = 1000005; n <= 9999995; n += 10) {
        for (int k = -6; k <= 3; k++) {
            std::int64_t m = n;
            bool whole = true;
            for (int i = 0; i < k; i++)
                m *= 5;
            for (int i = 0; i < -k; i++) {
                whole = whole && m % 5 == 0;
                m /= 5;
            }
            if (whole && m < (1 << 24))
                values.push_back(static_cast<float>(std::ldexp(static_cast<double>(m), k)));
        }
    }
    ASSERT_GT(values.size(), 100000u);
    expect_as_reference(values);
}

} // namespace
