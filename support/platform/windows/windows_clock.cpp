#include "support/platform/windows/windows_clock.h"

#include <windows.h>

namespace tarvik {

time_of_day windows_clock::now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return {local.wHour, local.wMinute, local.wSecond, local.wMilliseconds / 10};
}

// An end cuts the sleep short; the program acts on it at its next wait.
void windows_clock::pause_milliseconds(int milliseconds) {
  wait_request until;
  until.deadline = wait_request::clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    const wait_event event = waits_.wait(until).event;
    if (event == wait_event::timed_out || event == wait_event::signal) return;
  }
}

}  // namespace tarvik
