// Many dialogues in one process: for each file that LIST names, one name a line,
// the dialogue reads that file and writes its report into the same name with
// ".out" appended. It runs the program's own dialogue, number format and input,
// so that under an emulator, where each process is slow to start, many inputs
// cost one start.
//   dialogue_runner LIST
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <locale>
#include <string>
#include <vector>

#include "dialoog.h"
#include "number_format.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include "text_mode_input.h"
#endif

namespace {

#ifdef _WIN32
// As hinded.exe reads and writes: the standard streams in the C library's text
// mode, reopened on the files.
bool run(const std::string& input, const std::locale& format)
{
    if (std::freopen(input.c_str(), "r", stdin) == nullptr || std::freopen((input + ".out").c_str(), "w", stdout) == nullptr)
        return false;
    std::cin.clear();
    std::cout.clear();
    std::cout.imbue(format);
    dialoog(std::cin, std::cout);
    return std::cout.flush() && std::fflush(stdout) == 0;
}
#else
// As hinded reads: the file through the program's text-mode input.
bool run(const std::string& input, const std::locale& format)
{
    const int fd = open(input.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    bool written = false;
    {
        text_mode_input buffer(fd);
        std::istream in(&buffer);
        std::ofstream out(input + ".out", std::ios::binary);
        out.imbue(format);
        in.tie(&out);
        dialoog(in, out);
        out.close();
        written = !out.fail();
    }
    return close(fd) == 0 && written;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: dialogue_runner LIST\n";
        return 2;
    }
    std::ifstream list(argv[1]);
    std::vector<std::string> inputs;
    for (std::string name; std::getline(list, name);)
        inputs.push_back(name);
    if (list.bad() || inputs.empty()) {
        std::cerr << "dialogue_runner: no input names in " << argv[1] << '\n';
        return 1;
    }

    const std::locale format(std::locale(), new real_put(exponent_digits(std::getenv("PRINTF_EXPONENT_DIGITS"))));
    for (const auto& input : inputs) {
        if (!run(input, format)) {
            std::cerr << "dialogue_runner: " << input << ": cannot be read, or its report not written\n";
            return 1;
        }
    }
    return 0;
}
