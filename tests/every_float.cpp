// format_real against the C library's printf on every finite single-precision
// value: all 2^32 bit patterns, shared out among the cores. Prints the count
// of comparisons made, one for each value, and the first mismatches; exits 1
// if there is any. printf writes the sign apart from the digits, so each
// negative value is held against the reference of its positive twin with a
// "-" before it, which halves the slow part. Given FIRST and COUNT, it checks
// only COUNT bit patterns of the positive half from FIRST, and their negative
// twins, as every_float_sample.sh checks the check itself in seconds.
// format_real is called as real_put calls it for the dialogue's stream; through
// the stream itself each value would take twice as long on our side, for steps
// (the locale's decimal point, sign, case and padding) that format_test checks.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "number_format.h"
#include "reference_format.h"

int main(int argc, char** argv)
{
    constexpr std::uint64_t half = std::uint64_t{1} << 31; // the positive half
    constexpr std::uint64_t chunk = std::uint64_t{1} << 20;
    std::uint64_t first = 0;
    std::uint64_t patterns = half;
    if (argc == 3) {
        first = std::min<std::uint64_t>(std::stoull(argv[1], nullptr, 0), half);
        patterns = std::min<std::uint64_t>(std::stoull(argv[2], nullptr, 0), half - first);
    }
    const std::uint64_t end = first + patterns;
    std::atomic<std::uint64_t> next{first};
    std::atomic<std::uint64_t> checked{0};
    std::atomic<std::uint64_t> mismatches{0};
    std::mutex report;

    auto work = [&] {
        for (std::uint64_t start; (start = next.fetch_add(chunk)) < end;) {
            std::uint64_t mine = 0;
            for (std::uint64_t bits = start; bits < std::min(start + chunk, end); bits++) {
                auto pattern = static_cast<std::uint32_t>(bits);
                float f;
                std::memcpy(&f, &pattern, sizeof f);
                if (!std::isfinite(f))
                    continue;
                auto reference = reference_format(f);
                for (const auto& [value, expected] : {std::pair{f, reference}, std::pair{-f, "-" + reference}}) {
                    auto ours = format_real(value, 6, std::chars_format::general, 3);
                    // Counted where the comparison is made, so that a value left
                    // out is missing from the count.
                    mine++;
                    if (ours != expected && mismatches.fetch_add(1) < 20) {
                        std::lock_guard<std::mutex> lock(report);
                        std::printf("%a: %s but the reference writes %s\n", static_cast<double>(value), ours.c_str(),
                                    expected.c_str());
                    }
                }
            }
            checked += mine;
        }
    };
    unsigned cores = std::thread::hardware_concurrency();
    if (cores == 0)
        cores = 2;
    std::vector<std::thread> threads;
    threads.reserve(cores);
    for (unsigned i = 0; i < cores; i++)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();

    std::printf("%llu finite values checked, %llu mismatches\n", static_cast<unsigned long long>(checked),
                static_cast<unsigned long long>(mismatches));
    return mismatches == 0 ? 0 : 1;
}
