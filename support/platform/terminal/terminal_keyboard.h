#pragma once
// The keyboard of a real terminal: its bytes decoded into PC keys. Waiting
// is the waiter's (never spins) until a key, the Esc deadline, or a signal;
// a wait elsewhere that watches for the break hands the bytes over to be
// decoded here.
#include "support/platform/keyboard.h"
#include "support/platform/terminal/key_decoder.h"
#include "support/platform/terminal/tty.h"
#include "support/platform/waiter.h"

namespace tarvik {

class terminal_keyboard : public keyboard, private typed_keys {
 public:
  // The tty and the waiter stay the caller's; the waiter is told of the keys
  // for as long as the keyboard exists.
  terminal_keyboard(tty& terminal, waiter& waits);
  ~terminal_keyboard() override;
  terminal_keyboard(const terminal_keyboard&) = delete;
  terminal_keyboard& operator=(const terminal_keyboard&) = delete;

  // A key; or signal (SIGHUP, SIGTERM recorded, code = its number);
  // or end_of_input when the terminal went away.
  key read_key() override;
  bool key_waiting() override;
  void discard_typed_ahead() override;

 private:
  void take_typed() override;
  bool break_held() const override { return decoder_.holds_break(); }
  bool gone() const override { return terminal_.gone(); }

  tty& terminal_;
  waiter& waits_;
  key_decoder decoder_;
};

}  // namespace tarvik
