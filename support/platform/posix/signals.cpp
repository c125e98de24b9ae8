#include "support/platform/posix/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tarvik {
namespace {

volatile std::sig_atomic_t ending_signal = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t stop_requested = 0;
volatile std::sig_atomic_t continued = 0;
bool stops_handled = false;
int wake_pipe[2] = {-1, -1};
struct sigaction old_hup, old_term, old_interrupt, old_quit, old_winch, old_pipe, old_file_size,
    old_stop, old_continue;
bool installed = false;

extern "C" void record_signal(int number) {
  const int saved_errno = errno;
  if (number == SIGWINCH) {
    resized = 1;
  } else if (number == SIGTSTP) {
    stop_requested = 1;
  } else if (number == SIGCONT) {
    continued = 1;
  } else if (ending_signal == 0) {
    ending_signal = number;
  }
  if (wake_pipe[1] >= 0) {
    const char byte = 0;
    [[maybe_unused]] ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

// A signal ignored when the program started (nohup, `trap '' HUP` in the
// script that started it) stays ignored: whoever started the program asked
// for it to run on. The others get the recording handler.
void record_unless_ignored(int number, const struct sigaction& action, struct sigaction& old) {
  sigaction(number, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  sigaction(number, &action, nullptr);
}

}  // namespace

void install_signal_recording() {
  if (installed) return;
  // A run starts with nothing recorded, also after an earlier one in the
  // same process (the tests run many).
  ending_signal = 0;
  resized = 0;
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = record_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns with EINTR
  record_unless_ignored(SIGHUP, action, old_hup);
  record_unless_ignored(SIGTERM, action, old_term);
  record_unless_ignored(SIGINT, action, old_interrupt);
  record_unless_ignored(SIGQUIT, action, old_quit);
  // A resize only redraws; it is recorded whatever it was at start.
  sigaction(SIGWINCH, &action, &old_winch);
  // A stop from outside waits until the terminal is put back; a shell
  // without job control that ignores it keeps it ignored.
  sigaction(SIGTSTP, nullptr, &old_stop);
  stops_handled = old_stop.sa_handler != SIG_IGN;
  if (stops_handled) sigaction(SIGTSTP, &action, nullptr);
  sigaction(SIGCONT, &action, &old_continue);
  // A reader that went away, or a file-size limit, is a failed write to
  // report (the plain output drops it; a file gets "Disk full"), not a death.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old_pipe);
  sigaction(SIGXFSZ, &ignore, &old_file_size);
  installed = true;
}

void restore_signal_handling() {
  if (!installed) return;
  sigaction(SIGHUP, &old_hup, nullptr);
  sigaction(SIGTERM, &old_term, nullptr);
  sigaction(SIGINT, &old_interrupt, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  sigaction(SIGWINCH, &old_winch, nullptr);
  sigaction(SIGTSTP, &old_stop, nullptr);
  sigaction(SIGCONT, &old_continue, nullptr);
  sigaction(SIGPIPE, &old_pipe, nullptr);
  sigaction(SIGXFSZ, &old_file_size, nullptr);
  // No handler writes to the pipe any more.
  for (int& end : wake_pipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
  installed = false;
}

int recorded_signal() { return ending_signal; }

void forget_interrupt() {
  if (ending_signal == SIGINT) ending_signal = 0;
}

bool take_resize_signal() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool take_stop_request() {
  if (!stop_requested) return false;
  stop_requested = 0;
  return true;
}

bool take_continued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

void stop_this_process() {
  // Stopped by SIGTSTP itself, so that the shell says "Stopped" as for Ctrl-Z.
  struct sigaction stop_default {};
  stop_default.sa_handler = SIG_DFL;
  sigemptyset(&stop_default.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop_default, &ours);
  ::raise(SIGTSTP);  // returns once continued
  if (stops_handled) sigaction(SIGTSTP, &ours, nullptr);
}

int signal_wake_fd() { return wake_pipe[0]; }

void drain_signal_wake() {
  if (wake_pipe[0] < 0) return;
  char bytes[64];
  while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace tarvik
