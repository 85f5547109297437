// Input as the home console's text mode reads it: a Ctrl-Z (0x1A) ends the
// input. Text mode's folding of CR LF into LF needs nothing here, since both are
// white space to every read. Each read takes what the descriptor has, so a grade
// typed at a terminal is seen at once.

#ifndef HINDED_TEXT_MODE_INPUT_H
#define HINDED_TEXT_MODE_INPUT_H

#include <cstddef>
#include <streambuf>

class text_mode_input : public std::streambuf {
public:
    static constexpr std::size_t buffer_size = 65536;

    // Reads the open descriptor fd, at most chunk bytes at a time (1 to buffer_size).
    explicit text_mode_input(int fd, std::size_t chunk = buffer_size);

protected:
    int_type underflow() override;

private:
    static constexpr char ctrl_z = '\x1a';
    int fd_;
    std::size_t chunk_;
    char buffer_[buffer_size];
    bool ended_ = false;
};

#endif
