#include "support/platform/terminal/tty.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/platform/output_writes.h"

namespace tarvik {
namespace {

int set_mode(int fd, int when, const termios& mode) {
  int result;
  do {
    result = ::tcsetattr(fd, when, &mode);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

tty::~tty() {
  restore_mode();
  if (own_output_fd_ >= 0) ::close(own_output_fd_);
}

bool tty::enter_raw_mode() {
  if (mode_fd_ >= 0) return true;
  int fd = ::isatty(input_fd_) ? input_fd_ : ::isatty(output_fd_) ? output_fd_ : -1;
  if (fd < 0) {
    errno = ENOTTY;
    return false;
  }
  if (::tcgetattr(fd, &saved_) != 0) return false;

  termios raw = saved_;
  raw.c_iflag &=
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // When the keys come from elsewhere (a script), the terminal only shows the
  // screen: its Ctrl-C and Ctrl-\ must still stop the program.
  if (fd != input_fd_) raw.c_lflag |= saved_.c_lflag & ISIG;
  // The line speed, parity and character size stay as they are: a terminal
  // emulator ignores them, and a serial line needs its own.
  if (set_mode(fd, TCSADRAIN, raw) != 0) return false;
  // A job in the background whose SIGTTOU is ignored may set the mode of a
  // terminal the shell is using: that terminal is not the program's.
  const pid_t foreground = ::tcgetpgrp(fd);
  if (foreground >= 0 && foreground != ::getpgrp()) {
    set_mode(fd, TCSANOW, saved_);
    errno = EIO;
    return false;
  }
  raw_ = raw;
  saved_known_ = true;
  mode_fd_ = fd;
  count_typed_before();
  return true;
}

// What the former mode's line discipline holds is readable now, the line
// being typed included. Where that mode turned CR into LF, each Enter typed
// there is a LF; a Ctrl-J typed from now on stays Ctrl-J.
void tty::count_typed_before() {
  typed_before_ = 0;
  if (mode_fd_ != input_fd_ || !(saved_.c_iflag & ICRNL) || (saved_.c_iflag & IGNCR)) return;
  int pending = 0;
  if (::ioctl(input_fd_, FIONREAD, &pending) == 0 && pending > 0) {
    typed_before_ = static_cast<std::size_t>(pending);
  }
}

void tty::add_keyboard_mode(std::string_view on, std::string_view off) {
  modes_on_ += on;
  modes_off_.insert(0, off);  // the last switched on is switched off first
}

void tty::restore_mode() {
  if (mode_fd_ < 0) return;
  if (answers_ != nullptr) answers_->take_late_answers();
  if (!modes_off_.empty()) write_all(modes_off_);
  // Draining waits for a reader that may never come back.
  if (output_abandoned_ || gone_) {
    if (mode_fd_ == input_fd_) ::tcflush(mode_fd_, TCIFLUSH);
    set_mode(mode_fd_, TCSANOW, saved_);
  } else {
    set_mode(mode_fd_, mode_fd_ == input_fd_ ? TCSAFLUSH : TCSADRAIN, saved_);
  }
  mode_fd_ = -1;
}

bool tty::take_back_after_stop() {
  if (!saved_known_ || gone_) return false;
  const int fd = ::isatty(input_fd_) ? input_fd_ : output_fd_;
  // The shell may have changed the mode while the program was stopped; the
  // one found at the start is put back at the end.
  if (mode_fd_ < 0 && ::tcgetattr(fd, &saved_) != 0) return false;
  if (set_mode(fd, TCSADRAIN, raw_) != 0) return false;
  const bool was_raw = mode_fd_ >= 0;
  mode_fd_ = fd;
  if (!was_raw) count_typed_before();
  if (!was_raw && !modes_on_.empty()) write_all(modes_on_);
  return true;
}

std::optional<terminal_size> tty::size() const {
  winsize size{};
  if (::ioctl(output_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
    if (::ioctl(input_fd_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
      return std::nullopt;
    }
  }
  return terminal_size{size.ws_col, size.ws_row};
}

std::size_t tty::read_some(char* buffer, std::size_t capacity) {
  if (gone_) return 0;
  for (;;) {
    const ssize_t count = ::read(input_fd_, buffer, capacity);
    if (count > 0) {
      const std::size_t typed = std::min(typed_before_, static_cast<std::size_t>(count));
      std::replace(buffer, buffer + typed, '\n', '\r');
      typed_before_ -= typed;
      return static_cast<std::size_t>(count);
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    gone_ = true;  // end of file, or EIO from a terminal that hung up
    return 0;
  }
}

std::size_t tty::read_within(char* buffer, std::size_t capacity,
                             std::chrono::steady_clock::time_point until) {
  while (!gone_) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    pollfd fd{input_fd_, POLLIN, 0};
    const int ready = ::poll(&fd, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (ready > 0) return read_some(buffer, capacity);
    if (ready == 0 || errno != EINTR) return 0;
  }
  return 0;
}

// Opening the terminal's own name again gives a file description apart from
// the shell's, whose O_NONBLOCK nobody else sees, and which goes with the
// program however it ends. Only the same terminal serves.
void tty::open_output_of_its_own() {
  own_output_tried_ = true;
  struct stat shared {};
  if (!::isatty(output_fd_) || ::fstat(output_fd_, &shared) != 0) return;
  const std::string name = "/proc/self/fd/" + std::to_string(output_fd_);
  const int fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat own {};
  if (::fstat(fd, &own) != 0 || !S_ISCHR(own.st_mode) || own.st_rdev != shared.st_rdev) {
    ::close(fd);
    return;
  }
  own_output_fd_ = fd;
}

void tty::write_all(std::string_view bytes) {
  if (gone_ || output_abandoned_ || bytes.empty()) return;
  if (!own_output_tried_ && waits_ != nullptr) open_output_of_its_own();
  // Without a waiter a full output blocks the write, as the caller asked.
  const bool own = own_output_fd_ >= 0 && waits_ != nullptr;
  switch (write_whole(own ? own_output_fd_ : output_fd_, bytes, waits_, output_writer::display,
                      own ? output_blocking::never_blocks : output_blocking::may_block)) {
    case output_result::written:
      return;
    case output_result::failed:
      gone_ = true;
      return;
    case output_result::abandoned:
      output_abandoned_ = true;
      return;
  }
}

void tty::discard_input() {
  typed_before_ = 0;
  if (!gone_) ::tcflush(input_fd_, TCIFLUSH);
}

}  // namespace tarvik
