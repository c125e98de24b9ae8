#include "support/runtime/host_program.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "support/platform/host/line_input.h"
#include "support/platform/host/plain_output.h"
#include "support/platform/host/posix_files.h"
#include "support/platform/host/posix_waiter.h"
#include "support/platform/host/signals.h"
#include "support/platform/host/standard_error.h"
#include "support/platform/host/system_clock.h"
#include "support/platform/terminal/terminal_display.h"
#include "support/platform/terminal/terminal_keyboard.h"
#include "support/platform/terminal/tty.h"
#include "support/runtime/run_program.h"

namespace tarvik {

namespace {

// A standard stream that was closed at start would be taken by the next
// descriptor opened (the signal pipe, a file): give it /dev/null instead, so
// that closed input reads as ended input.
void fill_closed_standard_streams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int null = ::open("/dev/null", O_RDWR);
      if (null >= 0 && null != fd) {
        ::dup2(null, fd);
        ::close(null);
      }
    }
  }
}

}  // namespace

int run_on_host(std::string_view module_name, void (*body)()) {
  fill_closed_standard_streams();
  const bool stdin_is_console = ::isatty(STDIN_FILENO) == 1;
  const bool stdout_is_console = ::isatty(STDOUT_FILENO) == 1;

  char folder[PATH_MAX];
  std::string start_folder = ::getcwd(folder, sizeof folder) ? folder : ".";

  install_signal_recording();
  // The keyboard's terminal is waited on where the line editor reads it.
  const bool terminal_keys = stdin_is_console && stdout_is_console;
  posix_waiter waits(terminal_keys ? STDIN_FILENO : -1);
  posix_files files(start_folder, &waits);
  system_clock clock;
  // The terminal outlives the devices that use it; its destructor puts the
  // mode back once more should anything above have been skipped.
  std::optional<tty> terminal;
  std::unique_ptr<display> screen_out;
  std::unique_ptr<keyboard> keys;
  if (stdout_is_console) {
    // Raw mode on the output too: the renderer's bytes must go out unchanged.
    terminal.emplace(STDIN_FILENO, STDOUT_FILENO);
    terminal->enter_raw_mode();
    screen_out = std::make_unique<terminal_display>(*terminal, waits);
    if (stdin_is_console) keys = std::make_unique<terminal_keyboard>(*terminal, waits);
  } else {
    screen_out = std::make_unique<plain_output>(STDOUT_FILENO);
  }
  // Lines from a file or pipe; also from a terminal whose output goes
  // elsewhere, in the terminal's own line mode, which echoes what is typed.
  if (!keys) keys = std::make_unique<line_input>(STDIN_FILENO, waits);

  program_devices devices{*screen_out, *keys, clock, files, stdin_is_console, stdout_is_console, &waits};
  if (standard_error_apart_from_output()) devices.error_line = write_standard_error_line;
  const int status = run_program(module_name, devices, body);
  screen_out.reset();
  keys.reset();
  restore_signal_handling();
  return status;
}

}  // namespace tarvik
