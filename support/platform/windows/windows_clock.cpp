#include "support/platform/windows/windows_clock.h"

#include <windows.h>

#include "support/platform/windows/console_waiter.h"

namespace tarvik {

time_of_day windows_clock::now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return {local.wHour, local.wMinute, local.wSecond, local.wMilliseconds / 10};
}

void windows_clock::pause_milliseconds(int milliseconds) { console_waiter().sleep(milliseconds); }

}  // namespace tarvik
