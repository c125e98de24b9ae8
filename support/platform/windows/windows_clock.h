#pragma once
#include "support/platform/clock.h"

namespace tarvik {

// The local time of day, and a sleep that an end (a closed window) cuts short.
class windows_clock : public clock_source {
 public:
  time_of_day now() override;
  void pause_milliseconds(int milliseconds) override;
};

}  // namespace tarvik
