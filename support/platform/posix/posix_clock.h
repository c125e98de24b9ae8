#pragma once
#include "support/platform/clock.h"

namespace tarvik {

// The local time of day; the pause is the waiter's.
class posix_clock : public waiting_clock {
 public:
  using waiting_clock::waiting_clock;
  time_of_day now() override;
};

}  // namespace tarvik
