// Arbitrary bytes as standard input to the whole dialogue, under the sanitizers.
#include <cstdint>
#include <sstream>
#include <string>

#include "dialoog.h"
#include "number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out;
    out.imbue(std::locale(out.getloc(), new real_put(3)));
    in.tie(&out);
    dialoog(in, out);

    // Whatever the input, the whole dialogue is written: five prompts, then at least
    // the mean line, five rows and the maximum line.
    const std::string report = out.str();
    const std::string prompts = "Sisesta 1. hinne: Sisesta 2. hinne: Sisesta 3. hinne: Sisesta 4. hinne: Sisesta 5. hinne: ";
    std::size_t lines = 0;
    for (char c : report)
        lines += c == '\n';
    if (report.compare(0, prompts.size(), prompts) != 0 || report.back() != '\n' || lines < 7 || lines > 8)
        __builtin_trap();
    return 0;
}
