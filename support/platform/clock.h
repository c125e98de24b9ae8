#pragma once
// Local time of day and waiting, behind an interface so tests need not wait.
#include <chrono>
#include <cstdint>

#include "support/platform/waiter.h"

namespace tarvik {

struct time_of_day {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// A moment taken now, to be told as a time of day later (time_of_day_at).
struct clock_moment {
  time_of_day told;  // where the host tells the time at once
  // Where it tells it later: the moment on the host's own clock.
  std::int64_t seconds = 0;
  long nanoseconds = 0;
};

class clock_source {
 public:
  virtual ~clock_source() = default;
  virtual time_of_day now() = 0;
  // The time of day of a moment taken now, told by time_of_day_at() when it
  // is needed: a host that must first read its time zone to tell local time
  // reads it then, not while the program starts.
  virtual clock_moment take_moment() { return {.told = now(), .seconds = 0, .nanoseconds = 0}; }
  virtual time_of_day time_of_day_at(const clock_moment& moment) { return moment.told; }
  // A plain sleep: no key is read meanwhile.
  virtual void pause_milliseconds(int milliseconds) = 0;
};

// A host's clock: the pause waits in the waiter (see waiter::pause), so that
// signals end it and the host keeps its own work going meanwhile; each host
// tells the time of day its own way.
class waiting_clock : public clock_source {
 public:
  // The waiter stays the caller's.
  explicit waiting_clock(waiter& waits) : waits_(waits) {}
  void pause_milliseconds(int milliseconds) final {
    waits_.pause(std::chrono::milliseconds(milliseconds));
  }

 private:
  waiter& waits_;
};

}  // namespace tarvik
