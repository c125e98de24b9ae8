#include "support/platform/terminal/tty.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "support/platform/host/signals.h"

namespace tarvik {
namespace {

int milliseconds_until(std::optional<tty::clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - tty::clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

}  // namespace

bool tty::enter_raw_mode() {
  if (mode_fd_ >= 0) return true;
  int fd = ::isatty(input_fd_) ? input_fd_ : ::isatty(output_fd_) ? output_fd_ : -1;
  if (fd < 0 || ::tcgetattr(fd, &saved_) != 0) return false;

  termios raw = saved_;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // When the keys come from elsewhere (a script), the terminal only shows the
  // screen: its Ctrl-C and Ctrl-\ must still stop the program.
  if (fd != input_fd_) raw.c_lflag |= saved_.c_lflag & ISIG;
  // The line speed, parity and character size stay as they are: a terminal
  // emulator ignores them, and a serial line needs its own.
  int result;
  do {
    result = ::tcsetattr(fd, TCSADRAIN, &raw);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return false;
  mode_fd_ = fd;
  return true;
}

void tty::restore_mode() {
  if (mode_fd_ < 0) return;
  int result;
  do {
    result = ::tcsetattr(mode_fd_, TCSADRAIN, &saved_);
  } while (result != 0 && errno == EINTR);
  mode_fd_ = -1;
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

tty::wait_result tty::wait(std::optional<clock::time_point> deadline) {
  for (;;) {
    if (recorded_signal() != 0) return wait_result::signal;
    if (gone_) return wait_result::input;  // the read says it is gone
    pollfd fds[2] = {{input_fd_, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
    const int ready = ::poll(fds, fds[1].fd >= 0 ? 2 : 1, milliseconds_until(deadline));
    if (ready < 0) {
      if (errno == EINTR) return wait_result::signal;
      gone_ = true;
      return wait_result::input;
    }
    if (ready == 0) {
      if (!deadline || clock::now() >= *deadline) return wait_result::timeout;
      continue;  // poll rounds to milliseconds
    }
    if (fds[1].fd >= 0 && (fds[1].revents & POLLIN)) {
      drain_signal_wake();
      return wait_result::signal;  // the caller looks at what was recorded
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) return wait_result::input;
  }
}

bool tty::readable() {
  if (gone_) return true;
  pollfd fd{input_fd_, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&fd, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

std::size_t tty::read_some(char* buffer, std::size_t capacity) {
  if (gone_) return 0;
  for (;;) {
    const ssize_t count = ::read(input_fd_, buffer, capacity);
    if (count > 0) return static_cast<std::size_t>(count);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    gone_ = true;  // end of file, or EIO from a terminal that hung up
    return 0;
  }
}

void tty::write_all(std::string_view bytes) {
  while (!bytes.empty() && !gone_) {
    const ssize_t count = ::write(output_fd_, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (count < 0 && errno == EINTR) {
      continue;
    } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd fd{output_fd_, POLLOUT, 0};
      ::poll(&fd, 1, 1000);
    } else {
      gone_ = true;
    }
  }
}

void tty::discard_input() {
  if (!gone_) ::tcflush(input_fd_, TCIFLUSH);
}

}  // namespace tarvik
