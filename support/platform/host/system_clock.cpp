#include "support/platform/host/system_clock.h"

#include <cerrno>
#include <ctime>

namespace tarvik {

time_of_day system_clock::now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

// A signal cuts the sleep short; the program acts on it at its next wait.
void system_clock::pause_milliseconds(int milliseconds) {
  timespec wanted{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
  ::nanosleep(&wanted, nullptr);
}

}  // namespace tarvik
