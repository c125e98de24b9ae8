#pragma once
// The waiter on POSIX: one poll() over the keyboard's terminal, the file, and
// the self-pipe of the recorded signals (support/platform/posix/signals.h).
#include "support/platform/waiter.h"

namespace tarvik {

class posix_waiter : public waiter {
 public:
  // `terminal_fd` is the keyboard's terminal; -1 when the keys come from elsewhere.
  explicit posix_waiter(int terminal_fd = -1) : terminal_fd_(terminal_fd) {}

  int ending_signal() override;
  void forget_break_signal() override;

 private:
  blocked block(const block_plan& plan) override;
  bool take_host_resize() override;
  std::optional<wait_event> take_stop() override;
  void stop_until_continued() override;

  int terminal_fd_;
  bool taken_back_ = false;  // continued after a stop: the screen is shown anew
};

}  // namespace tarvik
