#pragma once
// Runs one whole program over the devices it is given, and ends it in the way
// it asked for: the normal end, a run-time error with its report, the break
// end, or a signal. Returns the exit status; never calls exit().
#include <string_view>

namespace tarvik {

struct run_devices;

// How long key_wait ignores keys before it waits for one.
inline constexpr int key_wait_pause_milliseconds = 300;

// The display, keyboard, clock and host files are needed; a run without
// them is a std::logic_error.
int run_program(std::string_view module_name, const run_devices& devices, void (*body)());

}  // namespace tarvik
