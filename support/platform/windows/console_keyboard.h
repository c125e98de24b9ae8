#pragma once
// The keyboard of a Windows console, read event by event (ReadConsoleInputW)
// with the console's own line editing, echo and Ctrl-C processing off, so
// that Ctrl-C comes as a key; Ctrl-Break comes from the control handler.
// Waiting is the waiter's, which hands over the console's input records when
// a wait elsewhere watches for the break; a resize among them is told to it.
#include <cstdint>
#include <deque>

#include "support/platform/keyboard.h"
#include "support/platform/windows/console_display.h"
#include "support/platform/windows/console_waiter.h"
#include "support/platform/windows/key_translation.h"

namespace tarvik {

class console_keyboard : public keyboard, private typed_keys {
 public:
  // The waiter stays the caller's and is told of the keys while the keyboard
  // exists. The input mode found is put back by the destructor.
  console_keyboard(void* input, console_waiter& waits);
  ~console_keyboard() override;
  console_keyboard(const console_keyboard&) = delete;
  console_keyboard& operator=(const console_keyboard&) = delete;

  // While `display` shows its notice that the window is too small, keys
  // wait unread (nullptr: never).
  void hold_keys_while_too_small(console_display* display) { display_ = display; }

  key read_key() override;
  bool key_waiting() override;
  void discard_typed_ahead() override;

 private:
  void take_typed() override;
  bool break_held() const override;
  bool gone() const override { return gone_; }
  bool held() const { return display_ != nullptr && display_->keys_wait(); }

  void* input_;
  console_waiter& waits_;
  console_display* display_ = nullptr;
  key_translator translator_;
  std::deque<key> keys_;
  std::uint32_t saved_mode_ = 0;
  bool mode_saved_ = false;
  bool gone_ = false;
};

}  // namespace tarvik
