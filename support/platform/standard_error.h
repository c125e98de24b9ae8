#pragma once
// The standard error, where an error end tells a script why the run failed
// while the standard output may be thrown away.
#include <string_view>

namespace tarvik {

// Whether the standard error is a file other than the standard output's (by
// device and inode: `2>&1`, or /dev/null for both, is one file). A line
// written to both would stand twice in it.
bool standard_error_apart_from_output();

// Writes `line` and a line feed to the standard error, all of it; a
// failure is dropped, there is nowhere left to tell it.
void write_standard_error_line(std::string_view line);

}  // namespace tarvik
