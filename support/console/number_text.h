#pragma once
// The printed form of a single-precision number, shared by the screen and files.
#include <string>

namespace tarvik {

// Sign character ("-" or a blank) followed by at most seven significant digits,
// in plain form (".5", "1234567") or exponent form ("1.234568E+08").
// No trailing blank: print_number and write_file_number add it.
std::string number_text(float value);

}  // namespace tarvik
