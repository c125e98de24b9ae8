#pragma once
#include "support/platform/clock.h"

namespace tarvik {

// The local time of day; the pause is the waiter's.
class posix_clock : public waiting_clock {
 public:
  using waiting_clock::waiting_clock;
  time_of_day now() override;
  // The moment alone: the time zone is read at the first time_of_day_at().
  clock_moment take_moment() override;
  time_of_day time_of_day_at(const clock_moment& moment) override;
};

}  // namespace tarvik
