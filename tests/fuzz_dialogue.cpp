// Arbitrary bytes through the program's own input to the whole dialogue, under
// the sanitizers. The first byte says how many bytes each read of the input
// takes (1 to 256), so that grades and Ctrl-Z fall on both sides of a read's
// end; the other bytes are the input. The grades in the report must be the ones
// that the input rules give, read here by those rules alone.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <istream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>

#include "dialoog.h"
#include "number_format.h"
#include "text_mode_input.h"

namespace {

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
        magnitude = std::min(magnitude * 10 + (r.input[r.at] - '0'), 1LL << 32); // past every bound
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
std::array<long long, 5> grades_by_the_rules(std::string_view input)
{
    reading r{input.substr(0, input.find('\x1a'))};
    std::array<long long, 5> grades{};
    bool more = true;
    for (auto& grade : grades) {
        if (more)
            more = read_grade(r);
        grade = r.hinne;
    }
    return grades;
}

// The five prompts, then a whole report, each row's grade in a group.
std::regex whole_report()
{
    const std::string real = R"(-?\d+(?:\.\d+)?(?:e[+-]\d{3})?)";
    const std::string positive = R"((?:[1-9]\d*(?:\.\d+)?|0\.\d+)(?:e[+-]\d{3})?)";
    std::string pattern;
    for (int j = 1; j <= 5; j++)
        pattern += "Sisesta " + std::to_string(j) + R"(\. hinne: )";
    pattern += "Keskmine = " + real + "\n";
    for (int j = 1; j <= 5; j++)
        pattern += std::to_string(j) + R"(\.\t(-?\d+)\t)" + real + "\n";
    pattern += "Max erinevus = (?:0\n|" + positive + "\nMustad lambad on (?:[1-5]  )+\n)";
    return std::regex(pattern);
}

// A descriptor that reads back the given bytes, as a redirected standard input would.
int descriptor_of(std::string_view bytes)
{
    int fd = memfd_create("fuzz input", 0);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || lseek(fd, 0, SEEK_SET) != 0)
        __builtin_trap();
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t chunk = 1U + data[0];
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    const int fd = descriptor_of(input);
    std::ostringstream out;
    {
        text_mode_input buffer(fd, chunk);
        std::istream in(&buffer);
        out.imbue(std::locale(out.getloc(), new real_put(3)));
        in.tie(&out);
        dialoog(in, out);
    }
    if (close(fd) != 0)
        __builtin_trap();

    const std::string report = out.str();
    std::smatch rows;
    static const std::regex report_shape = whole_report();
    if (!std::regex_match(report, rows, report_shape))
        __builtin_trap();
    const auto grades = grades_by_the_rules(input);
    for (std::size_t j = 0; j < grades.size(); j++) {
        if (rows[j + 1].str() != std::to_string(grades[j]))
            __builtin_trap();
    }
    return 0;
}
