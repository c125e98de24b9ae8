#include "support/platform/terminal/tty.h"

#include <cerrno>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tarvik {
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
