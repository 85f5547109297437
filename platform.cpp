#include "platform.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <iostream>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

int exponent_digits(const char* setting)
{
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

    auto e = s.find('e');
    if (e != std::string::npos) {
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
    if (field == std::ios_base::fixed || field == std::ios_base::floatfield || (flags & std::ios_base::showpoint))
        return std::num_put<char>::do_put(out, str, fill, value);

    auto format = field == std::ios_base::scientific ? std::chars_format::scientific : std::chars_format::general;
    auto precision = str.precision() > 0x7fff ? 0x7fff : static_cast<int>(str.precision());
    std::string s = format_real(value, precision, format, min_exponent_digits_);

    std::replace(s.begin(), s.end(), '.', std::use_facet<std::numpunct<char>>(str.getloc()).decimal_point());
    if ((flags & std::ios_base::showpos) && s[0] != '-')
        s.insert(s.begin(), '+');
    if (flags & std::ios_base::uppercase)
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });

    // Padding as the standard facet does it: to the field width, then the width is spent.
    std::size_t width = str.width() > 0 ? static_cast<std::size_t>(str.width()) : 0;
    str.width(0);
    std::size_t pad = width > s.size() ? width - s.size() : 0;
    const auto adjust = flags & std::ios_base::adjustfield;
    std::size_t at = 0;
    if (adjust == std::ios_base::left)
        at = s.size();
    else if (adjust == std::ios_base::internal && (s[0] == '-' || s[0] == '+'))
        at = 1;
    s.insert(at, pad, fill);
    return std::copy(s.begin(), s.end(), out);
}

#ifndef _WIN32
namespace {

// Standard input as the home console's text mode reads it: a Ctrl-Z (0x1A) ends
// the input. Text mode's folding of CR LF into LF needs nothing here, since both
// are white space to every read. Each read takes what the descriptor has, so a
// grade typed at a terminal is seen at once.
class text_mode_input : public std::streambuf {
protected:
    int_type underflow() override
    {
        if (ended_)
            return traits_type::eof();
        ssize_t n;
        do
            n = read(STDIN_FILENO, buffer_, sizeof buffer_);
        while (n < 0 && errno == EINTR);
        if (n > 0) {
            if (const auto* z = static_cast<const char*>(std::memchr(buffer_, ctrl_z, static_cast<std::size_t>(n)))) {
                n = z - buffer_;
                ended_ = true;
            }
        }
        if (n <= 0) {
            ended_ = true;
            return traits_type::eof();
        }
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    static constexpr char ctrl_z = '\x1a';
    char buffer_[65536];
    bool ended_ = false;
};

// NOLINTNEXTLINE(cert-err58-cpp): a streambuf's constructor only copies the global locale
text_mode_input standard_input;

} // namespace
#endif

void platform_init()
{
#ifndef _WIN32
    std::cin.rdbuf(&standard_input);
#endif
    std::cout.imbue(std::locale(std::cout.getloc(), new real_put(exponent_digits(std::getenv("PRINTF_EXPONENT_DIGITS")))));
#ifdef SIGPIPE
    // A reader that has gone makes the write fail; the dialogue runs on and exits with 0.
    (void)std::signal(SIGPIPE, SIG_IGN);
#endif
}
