#include "support/platform/posix/posix_waiter.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

#include "support/platform/posix/signals.h"

namespace tarvik {
namespace {

using clock = wait_request::clock;

int milliseconds_until(const std::optional<clock::time_point>& deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 60'000));
}

constexpr short ended = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

int posix_waiter::ending_signal() { return recorded_signal(); }

void posix_waiter::forget_break_signal() { forget_interrupt(); }

bool posix_waiter::take_resize() { return tarvik::take_resize(); }

wait_outcome posix_waiter::wait(const wait_request& request) {
  for (;;) {
    if (const int number = recorded_signal(); number != 0) return {wait_event::signal, number};
    // An output wait leaves stops for later: the display is the one writing.
    if (request.resizes && take_stop_request()) {
      if (listener_ != nullptr) listener_->terminal_leaving();
      // Returns once continued, or at once where the kernel refuses the stop
      // (no shell is left to continue the program): the terminal is taken
      // back either way.
      stop_this_process();
      take_continued();
      if (listener_ != nullptr) listener_->terminal_back();
      return {wait_event::resized};
    }
    if (request.resizes && take_continued()) {
      if (listener_ != nullptr) listener_->terminal_back();
      return {wait_event::resized};
    }
    if (request.resizes && tarvik::take_resize()) {
      if (listener_ != nullptr) listener_->terminal_resized();
      return {wait_event::resized};
    }
    if (request.break_key && keys_ != nullptr && keys_->break_held()) return {wait_event::break_typed};
    const bool terminal_gone = keys_ != nullptr && keys_->gone();
    // The read tells that the terminal went away.
    if (request.keyboard_input && terminal_gone) return {wait_event::input_ready};

    pollfd fds[3];
    nfds_t count = 0;
    int file_at = -1, terminal_at = -1, wake_at = -1;
    if (request.file) {
      file_at = static_cast<int>(count);
      const short events = request.direction == file_direction::read ? POLLIN : POLLOUT;
      fds[count++] = {*request.file, events, 0};
    }
    const bool for_break = request.break_key && keys_ != nullptr;
    const bool watch_terminal = request.keyboard_input || for_break || request.keyboard_hangup;
    if (terminal_fd_ >= 0 && !terminal_gone && watch_terminal) {
      terminal_at = static_cast<int>(count);
      // Held keys stay unread: no POLLIN asked, a hang-up is told anyway.
      const bool reads = request.keyboard_input || for_break;
      fds[count++] = {terminal_fd_, static_cast<short>(reads ? POLLIN : 0), 0};
    }
    // Only a wait that blocks needs waking; a look has seen the flags above.
    const int timeout = milliseconds_until(request.deadline);
    if (timeout != 0 && signal_wake_fd() >= 0) {
      wake_at = static_cast<int>(count);
      fds[count++] = {signal_wake_fd(), POLLIN, 0};
    }

    if (count == 0 && timeout == 0) return {wait_event::timed_out};
    const int ready = ::poll(fds, count, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;  // the top of the loop sees what was recorded
      return {request.file ? wait_event::file_ready : wait_event::input_ready};
    }
    if (ready == 0) {
      if (!request.deadline || clock::now() >= *request.deadline) return {wait_event::timed_out};
      continue;  // poll rounds to milliseconds
    }
    if (wake_at >= 0 && (fds[wake_at].revents & POLLIN)) {
      drain_signal_wake();
      continue;
    }
    if (file_at >= 0 && (fds[file_at].revents & (fds[file_at].events | ended))) {
      return {wait_event::file_ready};
    }
    if (terminal_at >= 0 && (fds[terminal_at].revents & (POLLIN | ended))) {
      if (request.keyboard_input || request.keyboard_hangup) return {wait_event::input_ready};
      // Watching for the break alone: the bytes are taken, to wait as keys
      // typed ahead, and the top of the loop looks among them.
      keys_->take_typed();
    }
  }
}

}  // namespace tarvik
