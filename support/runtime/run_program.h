#pragma once
// Runs one whole program over the devices it is given, and ends it in the way
// it asked for: the normal end, a run-time error with its report, the break
// end, or a signal. Returns the exit status; never calls exit().
#include <string_view>

namespace tarvik {

struct run_devices;

// The exit status of a run-time error end (the normal and the break end
// have 0), and of an end by a signal (or an end of the Windows console).
inline constexpr int error_exit_status = 255;
constexpr int signal_exit_status(int signal_number) { return 128 + signal_number; }

// How long key_wait ignores keys before it waits for one.
inline constexpr int key_wait_pause_milliseconds = 300;

// The display, keyboard, clock and host files are needed; a run without
// them is a std::logic_error.
int run_program(std::string_view module_name, const run_devices& devices, void (*body)());

// run_program at the process's own standard streams, as each host's start
// runs it: an error end's line goes to the standard error too where that is
// apart from the output, and what was typed ahead at the console is dropped
// at the end, so that none of it reaches the shell.
int run_at_standard_streams(std::string_view module_name, run_devices devices, void (*body)());

}  // namespace tarvik
