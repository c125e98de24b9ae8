#pragma once
// The waiter on Windows: one WaitForMultipleObjects on the console input
// handle, the control handler's event (ends and Ctrl-Break, see
// console_ends.h) and the file's handle where one can be waited on, until a
// deadline. Resizes come as
// console input records: the keyboard that reads them tells the waiter.
// A console that goes away closes the program's window, which comes as an
// end: a wait for the keyboard's loss alone (keys held) has nothing more to
// watch than the ends.
#include <chrono>
#include <optional>

#include "support/platform/waiter.h"

namespace tarvik {

class console_waiter : public waiter {
 public:
  // `console_input` is the keyboard's console input handle; null when the
  // keys come from elsewhere.
  explicit console_waiter(void* console_input = nullptr) : input_(console_input) {}

  int ending_signal() override;

  // The keyboard found a resize among the console's input records.
  void console_resized() { resized_ = true; }

 private:
  blocked block(const block_plan& plan) override;
  bool take_host_resize() override;

  void* input_;
  bool resized_ = false;
};

}  // namespace tarvik
