#pragma once
// Local time of day and waiting, behind an interface so tests need not wait.
#include <chrono>

#include "support/platform/waiter.h"

namespace tarvik {

struct time_of_day {
  int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

class clock_source {
 public:
  virtual ~clock_source() = default;
  virtual time_of_day now() = 0;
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
