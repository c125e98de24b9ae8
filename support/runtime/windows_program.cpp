// The real program's start on Windows (support/runtime/host_program.h): the
// console devices where standard input and output are the console, plain
// text and lines where they are files or pipes, the real drives.
#include "support/runtime/host_program.h"

#include <windows.h>

#include <memory>

#include "support/console/console.h"
#include "support/platform/line_input.h"
#include "support/platform/plain_output.h"
#include "support/platform/presenter.h"
#include "support/platform/windows/console_ends.h"
#include "support/platform/windows/console_keyboard.h"
#include "support/platform/windows/console_screen.h"
#include "support/platform/windows/console_waiter.h"
#include "support/platform/windows/windows_clock.h"
#include "support/platform/windows/windows_files.h"
#include "support/platform/windows/windows_handles.h"
#include "support/runtime/run_program.h"

namespace tarvik {

int run_on_host(std::string_view module_name, void (*body)()) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  const bool stdin_is_console = is_console(input);
  const bool stdout_is_console = is_console(output);

  // The keyboard's console input is waited on where the line editor reads it.
  const bool console_keys = stdin_is_console && stdout_is_console;
  install_console_ends(console_keys);
  console_waiter waits(console_keys ? input : nullptr);
  windows_files files(&waits);
  windows_clock clock(waits);
  std::unique_ptr<console_screen> screen_device;
  std::unique_ptr<console_keyboard> console_keys_in;
  std::unique_ptr<display> screen_out;
  std::unique_ptr<keyboard> keys;
  if (stdout_is_console) {
    screen_device = std::make_unique<console_screen>(output, waits);
    auto console_presenter = std::make_unique<presenter>(*screen_device, waits);
    if (stdin_is_console) {
      console_keys_in = std::make_unique<console_keyboard>(input, waits);
      keys = std::make_unique<presented_keyboard>(*console_keys_in, *console_presenter);
    }
    screen_out = std::move(console_presenter);
  } else {
    // A pipe that stopped reading must not hold the program past an end.
    screen_out = std::make_unique<plain_output>(1, &waits);
  }
  // Lines from a file or pipe; also from a console whose output goes
  // elsewhere, in the console's own line mode, which echoes what is typed.
  // Its typed-ahead lines are dropped at the end like the console's keys.
  if (!keys) keys = std::make_unique<line_input>(0, waits, line_source{stdin_is_console, false});

  const int status = run_at_standard_streams(module_name,
                                             {.screen_out = screen_out.get(),
                                              .keys = keys.get(),
                                              .clock = &clock,
                                              .files = &files,
                                              .waits = &waits,
                                              .stdin_is_console = stdin_is_console,
                                              .stdout_is_console = stdout_is_console},
                                             body);
  // The keyboard first: its input mode goes back before the display's last words.
  keys.reset();
  console_keys_in.reset();
  screen_out.reset();
  screen_device.reset();
  remove_console_ends();
  console_ends_done();
  return status;
}

}  // namespace tarvik
