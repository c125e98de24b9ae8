/*
 * Reads the local time of day to hundredths of a second, and turns a pause into waits that aim at
 * one deadline.
 */
#include "support/platform/posix/system_clock.h"

#include <ctime>

namespace tarvik {

time_of_day system_clock::now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

void system_clock::pause_milliseconds(int milliseconds) {
  wait_request pause;
  // Set once before the loop, so that waiting again does not lengthen the pause.
  pause.deadline = wait_request::clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const wait_event event = waits_.wait(pause).event;
    if (event == wait_event::timed_out || event == wait_event::signal) return;
  }
}

}  // namespace tarvik
