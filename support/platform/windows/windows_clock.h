#pragma once
#include "support/platform/clock.h"
#include "support/platform/waiter.h"

namespace tarvik {

// The local time of day, and a pause that waits in the waiter (see
// waiter::pause), which keeps the blink meanwhile.
class windows_clock : public clock_source {
 public:
  // The waiter stays the caller's.
  explicit windows_clock(waiter& waits) : waits_(waits) {}

  time_of_day now() override;
  void pause_milliseconds(int milliseconds) override {
    waits_.pause(std::chrono::milliseconds(milliseconds));
  }

 private:
  waiter& waits_;
};

}  // namespace tarvik
