#pragma once
#include "support/platform/clock.h"
#include "support/platform/waiter.h"

namespace tarvik {

// The local time of day, and a pause that waits in the waiter: a resize
// meanwhile is shown and the pause goes on; a signal that ends the program
// ends the pause, and the program acts on it at its next wait.
class system_clock : public clock_source {
 public:
  explicit system_clock(waiter& waits) : waits_(waits) {}
  time_of_day now() override;
  void pause_milliseconds(int milliseconds) override;

 private:
  waiter& waits_;
};

}  // namespace tarvik
