// Arbitrary bytes through the program's own input to the whole dialogue, under
// the sanitizers. The first byte is the length of the value of
// PRINTF_EXPONENT_DIGITS, which follows it (255: not set); the console's own
// setup gives the number format its exponent digits from that value. The next
// two bytes, low byte first, say how many bytes each read of the input takes
// (1 to the whole buffer of the input), so that grades and Ctrl-Z fall on both
// sides of a read's end; the other bytes are the input. The report must be,
// byte for byte, the one that the grades give, read here by the input rules
// alone, with the mean and deviations computed here in wider precision and
// written by the C library, with the exponent digits that the variable's
// documented rule gives.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <istream>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

#include "dialoog.h"
#include "number_format.h"
#include "reference_format.h"
#include "text_mode_input.h"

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

// A descriptor that reads back the given bytes from its start, as a redirected
// standard input would. One file serves every run: each run's bytes overwrite
// the last ones' and the file is cut to their length.
int descriptor_of(std::string_view bytes)
{
    static const int fd = memfd_create("fuzz input", 0);
    if (fd < 0 || pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())
        || ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        __builtin_trap();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.empty())
        return 0;
    const bool set = data[0] != UCHAR_MAX;
    const std::size_t length = set ? std::min<std::size_t>(data[0], bytes.size() - 1) : 0;
    if (bytes.size() < 1 + length + 2)
        return 0;
    const std::string setting(bytes.substr(1, length));
    const char* value = set ? setting.c_str() : nullptr; // as the environment holds it: up to a NUL
    const std::size_t chosen = std::size_t{data[1 + length]} | (std::size_t{data[2 + length]} << CHAR_BIT);
    const std::size_t chunk = 1 + (chosen % text_mode_input::buffer_size);
    const std::string_view input = bytes.substr(1 + length + 2);
    // At least two exponent digits if the variable begins with 0, 1 or 2, else three.
    const std::size_t exponent = value != nullptr && value[0] >= '0' && value[0] <= '2' ? 2 : 3;

    const int fd = descriptor_of(input);
    std::ostringstream out;
    {
        const std::locale format(std::locale(), new real_put(exponent_digits(value)));
        text_mode_input buffer(fd, chunk);
        std::istream in(&buffer);
        out.imbue(format);
        in.tie(&out);
        dialoog(in, out);
    }

    const std::string report = out.str();
    const std::string expected = report_of(grades_by_the_rules(input), exponent);
    if (report != expected) {
        std::cerr << "The report:\n" << report << "\nbut the grades give:\n" << expected << '\n';
        __builtin_trap();
    }
    return 0;
}
