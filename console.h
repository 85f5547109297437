// The standard streams as the home console provides them, for the machines where
// the C and C++ libraries behave otherwise.

#ifndef HINDED_CONSOLE_H
#define HINDED_CONSOLE_H

// Readies the standard streams: the home platform's real-number format on
// std::cout; standard input that ends at a Ctrl-Z, as in the home console's text
// mode; and a write to a closed pipe that fails instead of ending the process.
void console_init();

#endif
