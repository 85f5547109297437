// The fuzz check's reference: the report that the whole dialogue gives for an
// input, read here by the input rules alone, with the mean and deviations
// computed in wider precision and written by the C library, with the exponent
// digits that PRINTF_EXPONENT_DIGITS's documented rule gives. It is built apart
// from the program and uses nothing of it, so that a fault in the program
// cannot be its own truth.
#ifndef HINDED_DIALOGUE_REFERENCE_H
#define HINDED_DIALOGUE_REFERENCE_H

#include <string>
#include <string_view>

// The report for these bytes of standard input, where PRINTF_EXPONENT_DIGITS
// has the value exponent_setting (null: not set).
std::string dialogue_reference(std::string_view input, const char* exponent_setting);

#endif
