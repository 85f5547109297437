/*
 * Refills the stream's buffer with one read per call, and remembers the end so that no later call
 * reads the descriptor again.
 */
#include "text_mode_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a descriptor and a byte count, in read's own order
text_mode_input::text_mode_input(int fd, std::size_t chunk) : fd_(fd), chunk_(std::clamp<std::size_t>(chunk, 1, buffer_size)) {}

text_mode_input::int_type text_mode_input::underflow()
{
    if (ended_)
        return traits_type::eof();
    ssize_t n;
    do
        n = read(fd_, buffer_, chunk_);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
        // From "5", Ctrl-Z, "7", n becomes 1: the 5 is still delivered, and the next call gives
        // eof.
        if (const auto* z = static_cast<const char*>(std::memchr(buffer_, ctrl_z, static_cast<std::size_t>(n)))) {
            n = z - buffer_;
            ended_ = true;
        }
    }
    // A Ctrl-Z in first place also lands here, with n cut to 0.
    if (n <= 0) {
        ended_ = true;
        return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(buffer_[0]);
}
