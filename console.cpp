#include "console.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <locale>

#include "number_format.h"

#ifndef _WIN32
#include <unistd.h>

#include "text_mode_input.h"

namespace {

// NOLINTNEXTLINE(cert-err58-cpp): a streambuf's constructor only copies the global locale
text_mode_input standard_input(STDIN_FILENO);

} // namespace
#endif

void console_init()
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
