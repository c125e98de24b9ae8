// The real program's start on Windows (support/runtime/host_program.h): the
// console devices where standard input and output are the console, plain
// text and lines where they are files or pipes, the real drives.
#include "support/runtime/host_program.h"

#include <windows.h>

#include <memory>

#include "support/platform/windows/console_ends.h"
#include "support/platform/windows/console_keyboard.h"
#include "support/platform/windows/console_screen.h"
#include "support/platform/windows/console_waiter.h"
#include "support/platform/windows/windows_clock.h"
#include "support/platform/windows/windows_files.h"
#include "support/platform/windows/windows_handles.h"
#include "support/runtime/program_devices.h"

namespace tarvik {
namespace {

// The control handler records the console's ends while the program runs;
// once the files are closed, a close handler that waits may let the system
// end the process.
struct recorded_console_ends {
  explicit recorded_console_ends(bool keyboard_is_console) {
    install_console_ends(keyboard_is_console);
  }
  ~recorded_console_ends() {
    remove_console_ends();
    console_ends_done();
  }
  recorded_console_ends(const recorded_console_ends&) = delete;
  recorded_console_ends& operator=(const recorded_console_ends&) = delete;
};

}  // namespace

int run_on_host(std::string_view module_name, void (*body)()) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool stdin_is_console = is_console(input);
  const bool stdout_is_console = is_console(output);

  // The keyboard's console input is waited on where the line editor reads it.
  const bool console_keys = stdin_is_console && stdout_is_console;
  const recorded_console_ends ends(console_keys);
  console_waiter waits(console_keys ? input : nullptr);
  windows_files files(&waits);
  windows_clock clock(waits);
  // A console whose output goes elsewhere gives lines in its own line mode,
  // which echoes what is typed; its typed-ahead lines are dropped at the end
  // like the console's keys.
  host_devices made(waits, files, clock, stdin_is_console, stdout_is_console);
  made.lines = {stdin_is_console, false};
  if (stdout_is_console) {
    made.screen = std::make_unique<console_screen>(output);
    if (stdin_is_console) made.window_keys = std::make_unique<console_keyboard>(input, waits);
  }
  return program_devices(std::move(made)).run(module_name, body);
}

}  // namespace tarvik
