#pragma once
// Every wait of the Windows build in one place: for console input (a key, a
// resize), for an end or a Ctrl-Break from the control handler, and for a
// deadline (the blink timer, the Esc-free key wait's pauses, a sleep). One
// WaitForMultipleObjects on the console input handle and the handler's event.
#include <chrono>
#include <optional>

namespace tarvik {

class console_waiter {
 public:
  using clock = std::chrono::steady_clock;
  enum class woke { input, end, timeout };

  // `console_input` may be null: then only ends and the deadline wake.
  explicit console_waiter(void* console_input = nullptr) : input_(console_input) {}

  // `end` also when a Ctrl-Break was typed (take_break_key() tells).
  woke wait(std::optional<clock::time_point> deadline);
  // Console input is there right now.
  bool input_ready();
  // A sleep that an end cuts short.
  void sleep(int milliseconds);

 private:
  void* input_;
};

}  // namespace tarvik
