#pragma once
// The waiter on POSIX: one poll() over the keyboard's terminal, the file, and
// the self-pipe of the recorded signals (support/platform/posix/signals.h).
#include "support/platform/waiter.h"

namespace tarvik {

class posix_waiter : public waiter {
 public:
  // `terminal_fd` is the keyboard's terminal; -1 when the keys come from elsewhere.
  explicit posix_waiter(int terminal_fd = -1) : terminal_fd_(terminal_fd) {}

  wait_outcome wait(const wait_request& request) override;
  int ending_signal() override;
  void forget_break_signal() override;
  bool take_resize() override;
  void watch_keys(typed_keys* keys) override { keys_ = keys; }
  void tell_resizes(resize_listener* listener) override { listener_ = listener; }

 private:
  int terminal_fd_;
  typed_keys* keys_ = nullptr;
  resize_listener* listener_ = nullptr;
};

}  // namespace tarvik
