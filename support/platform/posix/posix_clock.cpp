#include "support/platform/posix/posix_clock.h"

#include <ctime>

namespace tarvik {

namespace {
constexpr long nanoseconds_per_hundredth = 10'000'000;
}  // namespace

time_of_day posix_clock::now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  ::localtime_r(&now.tv_sec, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec,
          static_cast<int>(now.tv_nsec / nanoseconds_per_hundredth)};
}

}  // namespace tarvik
