/*
 * Reads the system's real-time clock and breaks the moment down into local hours, minutes, seconds
 * and hundredths, in two steps that can also be called apart.
 */
#include "support/platform/posix/posix_clock.h"

#include <ctime>

namespace tarvik {

namespace {
constexpr long nanoseconds_per_hundredth = 10'000'000;
}  // namespace

time_of_day posix_clock::now() { return time_of_day_at(take_moment()); }

clock_moment posix_clock::take_moment() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return {.told = {}, .seconds = now.tv_sec, .nanoseconds = now.tv_nsec};
}

time_of_day posix_clock::time_of_day_at(const clock_moment& moment) {
  const std::time_t seconds = static_cast<std::time_t>(moment.seconds);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  // The division drops the remainder, so hundredths run from 0 to 99: 987,654,321 nanoseconds give
  // 98.
  return {local.tm_hour, local.tm_min, local.tm_sec,
          static_cast<int>(moment.nanoseconds / nanoseconds_per_hundredth)};
}

}  // namespace tarvik
