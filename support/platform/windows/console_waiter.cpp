#include "support/platform/windows/console_waiter.h"

#include <windows.h>

#include "support/platform/windows/console_ends.h"

namespace tarvik {

console_waiter::woke console_waiter::wait(std::optional<clock::time_point> deadline) {
  HANDLE handles[2] = {end_event(), input_};
  const DWORD count = input_ ? 2 : 1;
  for (;;) {
    if (recorded_end() != 0) return woke::end;
    DWORD timeout = INFINITE;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock::now());
      timeout = left.count() <= 0 ? 0 : static_cast<DWORD>(left.count());
    }
    const DWORD result = WaitForMultipleObjects(count, handles, FALSE, timeout);
    if (result == WAIT_OBJECT_0) {
      if (recorded_end() != 0) return woke::end;
      // A Ctrl-Break only pulses the event: let the next wait block again.
      ResetEvent(handles[0]);
      if (recorded_end() != 0) SetEvent(handles[0]);
      return woke::end;
    }
    if (result == WAIT_OBJECT_0 + 1) return woke::input;
    if (result == WAIT_TIMEOUT) return woke::timeout;
    // The wait itself failed (a handle gone): never spin on it.
    Sleep(50);
    return woke::timeout;
  }
}

bool console_waiter::input_ready() {
  if (!input_) return false;
  DWORD events = 0;
  return GetNumberOfConsoleInputEvents(input_, &events) && events > 0;
}

void console_waiter::sleep(int milliseconds) {
  const auto until = clock::now() + std::chrono::milliseconds(milliseconds);
  console_waiter ends_only;
  while (clock::now() < until && ends_only.wait(until) == woke::end && recorded_end() == 0) {
  }
}

}  // namespace tarvik
