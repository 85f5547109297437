// planted_overflow WHAT N: a fault that the sanitizers must report, by an
// amount that only the command line gives, so that neither the compiler nor
// clang-tidy sees it. "buffer" writes to byte N of a heap buffer of one byte,
// "int" adds N to the largest int, "index" reads element N of an array of one
// int, and "leak" allocates N bytes that it never frees; with N 0 none is a
// fault.
#include <climits>
#include <cstddef>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::cerr << "usage: planted_overflow buffer|int|index|leak N\n";
        return 2;
    }
    const std::string what = argv[1];
    if (what == "buffer") {
        const std::size_t n = std::stoul(argv[2]);
        // Written out, the buffer is one that the compiler cannot leave out.
        auto buffer = std::make_unique<char[]>(1);
        buffer[n] = 'x';
        std::cout.write(buffer.get(), 1) << '\n';
    } else if (what == "int") {
        const int n = std::stoi(argv[2]);
        const int largest = INT_MAX;
        std::cout << largest + n << '\n';
    } else if (what == "index") {
        const std::size_t n = std::stoul(argv[2]);
        const int grades[1] = {5};
        std::cout << grades[n] << '\n';
    } else if (what == "leak") {
        const std::size_t n = std::stoul(argv[2]);
        // Held where the compiler must store it, the block is one that it
        // cannot leave out; then it is forgotten, and nothing holds it.
        char* volatile held = n == 0 ? nullptr : new char[n];
        held = nullptr;
        std::cout << (held == nullptr ? "forgotten" : "held") << '\n';
    } else {
        std::cerr << "planted_overflow: no fault named " << what << '\n';
        return 2;
    }
    return 0;
}
