#pragma once
// Runs one whole program over the devices it is given, and ends it in the way
// it asked for: the normal end, a run-time error with its report, the break
// end, or a signal. Returns the exit status; never calls exit().
#include <functional>
#include <string_view>

namespace tarvik {

class display;
class keyboard;
class clock_source;
class host_files;
class waiter;

struct program_devices {
  display& screen_out;
  keyboard& keys;
  clock_source& clock;
  host_files& files;
  bool stdin_is_console = false;
  bool stdout_is_console = false;
  // Where the waits of the run end early (a signal, the break key); none
  // for a run that no signal reaches (a test's).
  waiter* waits = nullptr;
  // Where an error end whose standard output is not a console also writes
  // one line, "tarvgen: File not found (error 53)", for a script that threw
  // the output away; none where that line would land in the output's file.
  std::function<void(std::string_view)> error_line = nullptr;
};

// How long key_wait ignores keys before it waits for one.
inline constexpr int key_wait_pause_milliseconds = 300;

int run_program(std::string_view module_name, const program_devices& devices, void (*body)());

}  // namespace tarvik
