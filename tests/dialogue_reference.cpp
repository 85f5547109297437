#include "dialogue_reference.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "reference_format.h"

namespace {

constexpr std::size_t N = 5;

// The input as the input rules read it: at is the next byte, and hinne the
// grade that the reads so far have left.
struct reading {
    std::string_view input;
    std::size_t at = 0;
    long long hinne = 0;
};

// One read: white space is skipped, then an optional sign and decimal digits
// are taken, up to the first byte that cannot continue them. No number gives 0,
// a number outside 32 bits its nearest bound, and either fails the input.
// Whether later reads take anything: not after a failure, nor at the end.
bool read_grade(reading& r)
{
    const std::string_view white = " \t\n\r\v\f";
    while (r.at < r.input.size() && white.find(r.input[r.at]) != std::string_view::npos)
        r.at++;
    if (r.at == r.input.size())
        return false;
    const bool minus = r.input[r.at] == '-';
    if (minus || r.input[r.at] == '+')
        r.at++;
    const std::size_t digits = r.at;
    long long magnitude = 0;
    for (; r.at < r.input.size() && r.input[r.at] >= '0' && r.input[r.at] <= '9'; r.at++)
        magnitude = std::min((magnitude * 10) + (r.input[r.at] - '0'), 1LL << 32); // past every bound
    const long long value = minus ? -magnitude : magnitude;
    if (r.at == digits) {
        r.hinne = 0;
        return false;
    }
    if (value > INT_MAX || value < INT_MIN) {
        r.hinne = value > INT_MAX ? INT_MAX : INT_MIN;
        return false;
    }
    r.hinne = value;
    return r.at < r.input.size();
}

// The five grades that the input rules give: each read's, and once reads take
// nothing, the last one again. A Ctrl-Z ends the input.
std::array<long long, N> grades_by_the_rules(std::string_view input)
{
    reading r{input.substr(0, input.find('\x1a'))};
    std::array<long long, N> grades{};
    bool more = true;
    for (auto& grade : grades) {
        if (more)
            more = read_grade(r);
        grade = r.hinne;
    }
    return grades;
}

// The whole dialogue's output for these grades. The mean is the float nearest
// to the true quotient, and each deviation the float nearest to the grade less
// that float mean; long double holds both quotient and difference closely
// enough that rounding it to float gives that nearest float.
std::string report_of(const std::array<long long, N>& grades, std::size_t exponent)
{
    std::string report;
    long long summa = 0;
    for (std::size_t j = 1; j <= N; j++) {
        report += "Sisesta " + std::to_string(j) + ". hinne: ";
        summa += grades[j - 1];
    }
    const float keskmine = static_cast<float>(static_cast<long double>(summa) / N);
    report += "Keskmine = " + reference_format(keskmine, exponent) + "\n";

    std::array<float, N> erinevused{};
    float max_erinevus = 0;
    for (std::size_t j = 1; j <= N; j++) {
        const float erinevus = static_cast<float>(static_cast<long double>(grades[j - 1]) - keskmine);
        report += std::to_string(j) + ".\t" + std::to_string(grades[j - 1]) + "\t" + reference_format(erinevus, exponent) + "\n";
        erinevused[j - 1] = std::fabs(erinevus);
        max_erinevus = std::max(max_erinevus, erinevused[j - 1]);
    }
    report += "Max erinevus = " + reference_format(max_erinevus, exponent) + "\n";
    if (max_erinevus > 0) {
        report += "Mustad lambad on ";
        for (std::size_t j = 1; j <= N; j++) {
            if (erinevused[j - 1] == max_erinevus)
                report += std::to_string(j) + "  ";
        }
        report += "\n";
    }
    return report;
}

} // namespace

std::string dialogue_reference(std::string_view input, const char* exponent_setting)
{
    // At least two exponent digits if the variable begins with 0, 1 or 2, else three.
    const bool two = exponent_setting != nullptr && exponent_setting[0] >= '0' && exponent_setting[0] <= '2';
    return report_of(grades_by_the_rules(input), two ? 2 : 3);
}
