#pragma once
#include "support/platform/clock.h"

namespace tarvik::testing {

// A clock that stands still and counts the pauses instead of sleeping.
class fixed_clock : public clock_source {
 public:
  explicit fixed_clock(time_of_day time = {}) : time_(time) {}
  time_of_day now() override { return time_; }
  void pause_milliseconds(int milliseconds) override {
    paused_milliseconds += milliseconds;
    ++pauses;
  }
  int paused_milliseconds = 0;
  int pauses = 0;

 private:
  time_of_day time_;
};

}  // namespace tarvik::testing
