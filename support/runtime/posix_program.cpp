#include "support/runtime/host_program.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

#include "support/platform/posix/posix_files.h"
#include "support/platform/posix/posix_waiter.h"
#include "support/platform/posix/signals.h"
#include "support/platform/posix/posix_clock.h"
#include "support/platform/terminal/terminal_capabilities.h"
#include "support/platform/terminal/terminal_keyboard.h"
#include "support/platform/terminal/terminal_screen.h"
#include "support/platform/terminal/tty.h"
#include "support/runtime/program_devices.h"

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

// The descriptor the screen is written to: the standard output, or the
// keyboard's terminal opened for it (closed at the end); -1: none.
class screen_descriptor {
 public:
  explicit screen_descriptor(int fd) : fd_(fd) {}
  ~screen_descriptor() {
    if (fd_ > STDERR_FILENO) ::close(fd_);
  }
  screen_descriptor(const screen_descriptor&) = delete;
  screen_descriptor& operator=(const screen_descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The signals are recorded for the waits while the program runs, and
// handled as before once it ends.
struct recorded_signals {
  recorded_signals() { install_signal_recording(); }
  ~recorded_signals() { restore_signal_handling(); }
  recorded_signals(const recorded_signals&) = delete;
  recorded_signals& operator=(const recorded_signals&) = delete;
};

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
  const bool terminal_keys = stdin_is_console && (stdout_is_console || screen_on_keyboard) &&
                             full_screen;

  char folder[PATH_MAX];
  std::string start_folder = ::getcwd(folder, sizeof folder) ? folder : ".";

  const recorded_signals signals;
  posix_waiter waits(terminal_keys ? STDIN_FILENO : -1);
  posix_files files(start_folder, &waits);
  posix_clock clock(waits);
  const screen_descriptor screen_fd(stdout_is_console    ? STDOUT_FILENO
                                    : screen_on_keyboard ? open_keyboard_terminal_for_writing()
                                                         : -1);
  // The terminal outlives the devices that use it; its destructor puts the
  // mode back once more should anything above have been skipped.
  std::optional<tty> terminal;
  host_devices made(waits, files, clock, stdin_is_console, stdout_is_console);
  made.lines = {stdin_is_console, stdin_is_console && stdout_is_console};
  if (full_screen && screen_fd.get() >= 0) {
    // Raw mode on the output too: the renderer's bytes must go out unchanged.
    terminal.emplace(STDIN_FILENO, screen_fd.get());
    terminal->wait_with(&waits);
    if (!terminal->enter_raw_mode()) {
      const int error = errno;
      terminal.reset();
      return refuse_terminal(module_name, error);
    }
    made.screen = std::make_unique<terminal_screen>(*terminal, capabilities);
    if (terminal_keys) {
      auto keys = std::make_unique<terminal_keyboard>(*terminal, waits);
      keys->ask_for_protocol();
      made.window_keys = std::move(keys);
    }
    made.transcript_too = screen_on_keyboard;
  }
  return program_devices(std::move(made)).run(module_name, body);
}

}  // namespace tarvik
