#include "support/platform/posix/posix_waiter.h"

#include <cerrno>
#include <poll.h>

#include "support/platform/posix/signals.h"

namespace tarvik {
namespace {

constexpr short ended = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

int posix_waiter::ending_signal() { return recorded_signal(); }

void posix_waiter::forget_break_signal() { forget_interrupt(); }

bool posix_waiter::take_host_resize() {
  const bool resized = take_resize_signal();
  const bool taken_back = taken_back_;
  taken_back_ = false;
  return resized || taken_back;
}

std::optional<wait_event> posix_waiter::take_stop() {
  if (take_stop_request()) return wait_event::stop;
  if (!take_continued()) return std::nullopt;
  taken_back_ = true;
  return wait_event::continued;
}

void posix_waiter::stop_until_continued() {
  // Returns once continued, or at once where the kernel refuses the stop
  // (no shell is left to continue the program): the terminal is taken back
  // either way.
  stop_this_process();
  take_continued();
  taken_back_ = true;
}

waiter::blocked posix_waiter::block(const block_plan& plan) {
  pollfd fds[3];
  nfds_t count = 0;
  int file_at = -1, terminal_at = -1, wake_at = -1;
  if (plan.file) {
    file_at = static_cast<int>(count);
    const short events = plan.direction == file_direction::read ? POLLIN : POLLOUT;
    fds[count++] = {*plan.file, events, 0};
  }
  if (terminal_fd_ >= 0 && plan.keys != key_watch::none) {
    terminal_at = static_cast<int>(count);
    // Held keys stay unread: no POLLIN asked, a hang-up is told anyway.
    // POLLPRI, which a terminal never reports, marks a wait whose deadline
    // is the display's alone: the web host's terminal takes it to mean that
    // the program waits for keys with nothing else to do.
    const bool reads = plan.keys == key_watch::bytes;
    const short idle = plan.display_deadline_only ? POLLPRI : 0;
    fds[count++] = {terminal_fd_, static_cast<short>(reads ? POLLIN | idle : 0), 0};
  }
  const std::optional<std::chrono::milliseconds> left = time_left(plan.deadline);
  const int timeout = left ? static_cast<int>(left->count()) : -1;
  // Only a wait that blocks needs waking; a look has seen the flags already.
  if (timeout != 0 && signal_wake_fd() >= 0) {
    wake_at = static_cast<int>(count);
    fds[count++] = {signal_wake_fd(), POLLIN, 0};
  }

  if (count == 0 && timeout == 0) return blocked::timed_out;
  const int ready = ::poll(fds, count, timeout);
  if (ready < 0) return errno == EINTR ? blocked::woken : blocked::failed;
  if (ready == 0) return blocked::timed_out;
  if (wake_at >= 0 && (fds[wake_at].revents & POLLIN)) {
    drain_signal_wake();
    return blocked::woken;
  }
  if (file_at >= 0 && (fds[file_at].revents & (fds[file_at].events | ended))) return blocked::file;
  if (terminal_at >= 0 && (fds[terminal_at].revents & (POLLIN | ended))) return blocked::keys;
  return blocked::woken;
}

}  // namespace tarvik
