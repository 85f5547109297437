// Arbitrary bytes through the program's own input to the dialogue, under the
// sanitizers, its parts put together here as console_init puts them on the
// standard streams; main.cpp and console.cpp themselves are left to the tests
// that run the program. The first byte is the length of the value of
// PRINTF_EXPONENT_DIGITS, which follows it (255: not set); the number format
// takes its exponent digits from that value, as from the environment's. The next
// two bytes, low byte first, say how many bytes each read of the input takes
// (1 to the whole buffer of the input), so that grades and Ctrl-Z fall on both
// sides of a read's end; the other bytes are the input. The report must be,
// byte for byte, the one that the reference gives for that input and that
// value of the variable.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <istream>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

#include "dialogue_reference.h"
#include "dialoog.h"
#include "number_format.h"
#include "text_mode_input.h"

namespace {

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
    const std::string_view input = bytes.substr(1 + length + 2);
    // What the grades give, before anything of the program runs, so that the
    // reference is given nothing that the program computed.
    const std::string expected = dialogue_reference(input, value);
    const std::size_t chosen = std::size_t{data[1 + length]} | (std::size_t{data[2 + length]} << CHAR_BIT);
    const std::size_t chunk = 1 + (chosen % text_mode_input::buffer_size);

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
    if (report != expected) {
        std::cerr << "The report:\n" << report << "\nbut the grades give:\n" << expected << '\n';
        __builtin_trap();
    }
    return 0;
}
