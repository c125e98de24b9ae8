#pragma once
// The keyboard of a Windows console, read event by event (ReadConsoleInputW)
// with the console's own line editing, echo and Ctrl-C processing off, so
// that Ctrl-C comes as a key; Ctrl-Break comes from the control handler. The
// wait for a key also keeps the display's blink timer and its resizes.
#include <cstdint>
#include <deque>

#include "support/platform/keyboard.h"
#include "support/platform/windows/console_waiter.h"
#include "support/platform/windows/key_translation.h"

namespace tarvik {

class console_display;

class console_keyboard : public keyboard {
 public:
  // `shown` (may be null) is told of blink deadlines and resizes. The input
  // mode found is put back by the destructor.
  console_keyboard(void* input, console_display* shown);
  ~console_keyboard() override;
  console_keyboard(const console_keyboard&) = delete;
  console_keyboard& operator=(const console_keyboard&) = delete;

  key read_key() override;
  bool key_waiting() override;
  void discard_typed_ahead() override;
  bool break_waiting() override;

 private:
  void read_available();

  void* input_;
  console_display* shown_;
  console_waiter waiter_;
  key_translator translator_;
  std::deque<key> keys_;
  std::uint32_t saved_mode_ = 0;
  bool mode_saved_ = false;
  bool gone_ = false;
};

}  // namespace tarvik
