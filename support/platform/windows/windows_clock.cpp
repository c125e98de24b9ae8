/*
 * Takes the system's local time down to hundredths of a second.
 */
#include "support/platform/windows/windows_clock.h"

#include <windows.h>

namespace tarvik {

namespace {
constexpr int milliseconds_per_hundredth = 10;
}  // namespace

time_of_day windows_clock::now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  // Integer division truncates: 999 ms gives 99, never 100.
  return {local.wHour, local.wMinute, local.wSecond,
          local.wMilliseconds / milliseconds_per_hundredth};
}

}  // namespace tarvik
