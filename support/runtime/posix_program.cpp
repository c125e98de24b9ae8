#include "support/runtime/host_program.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "support/console/console.h"
#include "support/platform/line_input.h"
#include "support/platform/plain_output.h"
#include "support/platform/posix/posix_files.h"
#include "support/platform/posix/posix_waiter.h"
#include "support/platform/posix/signals.h"
#include "support/platform/posix/system_clock.h"
#include "support/platform/presenter.h"
#include "support/platform/recorded_session_display.h"
#include "support/platform/terminal/terminal_capabilities.h"
#include "support/platform/terminal/terminal_keyboard.h"
#include "support/platform/terminal/terminal_screen.h"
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

// The terminal of the keyboard, opened for writing the screen when the
// standard output goes elsewhere; -1 when it cannot be.
int open_keyboard_terminal_for_writing() {
  const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) return ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  const char* name = ::ttyname(STDIN_FILENO);
  return ::open(name != nullptr ? name : "/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// Nothing is drawn on a terminal the program cannot take: it says why.
int refuse_terminal(std::string_view module_name, int error) {
  std::string text = std::string(module_name) +
                     ": cannot take the terminal: " + std::strerror(error) +
                     (error == EIO ? " (a job in the background?)" : "") + "\n";
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
  return 1;
}

}  // namespace

int run_on_host(std::string_view module_name, void (*body)()) {
  fill_closed_standard_streams();
  const bool stdin_is_console = ::isatty(STDIN_FILENO) == 1;
  const bool stdout_is_console = ::isatty(STDOUT_FILENO) == 1;
  // Read once: what the terminal can do does not change during a run.
  const terminal_capabilities capabilities = stdin_is_console || stdout_is_console
                                                 ? terminal_capabilities_from_environment()
                                                 : terminal_capabilities::none();
  // A terminal that cannot place the cursor gets the plain text path, its
  // keys in its own line mode.
  const bool full_screen = capabilities.cursor_addressing;
  // The keyboard's terminal shows the screen also when the output is
  // recorded elsewhere.
  const bool screen_on_keyboard = stdin_is_console && !stdout_is_console && full_screen;

  char folder[PATH_MAX];
  std::string start_folder = ::getcwd(folder, sizeof folder) ? folder : ".";

  install_signal_recording();
  const bool terminal_keys = stdin_is_console && (stdout_is_console || screen_on_keyboard) &&
                             full_screen;
  posix_waiter waits(terminal_keys ? STDIN_FILENO : -1);
  posix_files files(start_folder, &waits);
  system_clock clock(waits);
  int screen_fd = stdout_is_console ? STDOUT_FILENO : -1;
  if (screen_on_keyboard) screen_fd = open_keyboard_terminal_for_writing();
  // The terminal outlives the devices that use it; its destructor puts the
  // mode back once more should anything above have been skipped.
  std::optional<tty> terminal;
  std::unique_ptr<terminal_screen> screen_device;
  std::unique_ptr<presenter> terminal_presenter;
  std::unique_ptr<terminal_keyboard> terminal_keys_in;
  std::unique_ptr<display> transcript;
  std::unique_ptr<display> recorded;
  std::unique_ptr<keyboard> keys;
  display* screen_out = nullptr;
  if (full_screen && screen_fd >= 0) {
    // Raw mode on the output too: the renderer's bytes must go out unchanged.
    terminal.emplace(STDIN_FILENO, screen_fd);
    terminal->wait_with(&waits);
    if (!terminal->enter_raw_mode()) {
      const int error = errno;
      terminal.reset();
      if (screen_fd != STDOUT_FILENO) ::close(screen_fd);
      restore_signal_handling();
      return refuse_terminal(module_name, error);
    }
    screen_device = std::make_unique<terminal_screen>(*terminal, capabilities);
    waits.handle_stops(screen_device.get());
    terminal_presenter = std::make_unique<presenter>(*screen_device, waits);
    screen_out = terminal_presenter.get();
    if (terminal_keys) {
      terminal_keys_in = std::make_unique<terminal_keyboard>(*terminal, waits);
      terminal_keys_in->ask_for_protocol();
      keys = std::make_unique<presented_keyboard>(*terminal_keys_in, *terminal_presenter);
    }
    if (screen_on_keyboard) {
      transcript = std::make_unique<plain_output>(STDOUT_FILENO, &waits);
      recorded = std::make_unique<recorded_session_display>(*terminal_presenter, *transcript);
      screen_out = recorded.get();
    }
  } else {
    if (screen_fd >= 0 && screen_fd != STDOUT_FILENO) ::close(screen_fd);
    transcript = std::make_unique<plain_output>(STDOUT_FILENO, &waits);
    screen_out = transcript.get();
  }
  // Lines from a file or pipe; also from a terminal in its own line mode,
  // which echoes what is typed.
  if (!keys) {
    keys = std::make_unique<line_input>(
        STDIN_FILENO, waits, line_source{stdin_is_console, stdin_is_console && stdout_is_console});
  }

  // A recorded session has no key wait: the output is not the terminal.
  const int status = run_at_standard_streams(module_name,
                                             {.screen_out = screen_out,
                                              .keys = keys.get(),
                                              .clock = &clock,
                                              .files = &files,
                                              .waits = &waits,
                                              .stdin_is_console = stdin_is_console,
                                              .stdout_is_console = stdout_is_console},
                                             body);
  recorded.reset();
  transcript.reset();
  keys.reset();
  terminal_keys_in.reset();
  waits.handle_stops(nullptr);
  terminal_presenter.reset();
  screen_device.reset();
  terminal.reset();
  if (screen_fd >= 0 && screen_fd != STDOUT_FILENO) ::close(screen_fd);
  restore_signal_handling();
  return status;
}

}  // namespace tarvik
