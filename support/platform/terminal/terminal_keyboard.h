#pragma once
// The keyboard of a real terminal: its bytes decoded into PC keys. Waiting
// blocks in poll() (never spins) until a key, the Esc deadline, or a signal.
#include <functional>

#include "support/platform/keyboard.h"
#include "support/platform/terminal/key_decoder.h"
#include "support/platform/terminal/tty.h"

namespace tarvik {

class terminal_keyboard : public keyboard {
 public:
  // `redraw` runs when the terminal was resized while a key is awaited, so
  // that the screen is shown anew before the wait goes on (terminal_display's
  // refresh). The tty stays the caller's.
  terminal_keyboard(tty& terminal, std::function<void()> redraw);

  // A key; or signal (SIGHUP, SIGTERM recorded, code = its number);
  // or end_of_input when the terminal went away.
  key read_key() override;
  bool key_waiting() override;
  void discard_typed_ahead() override;
  bool break_waiting() override;

 private:
  void read_available();

  tty& terminal_;
  std::function<void()> redraw_;
  key_decoder decoder_;
};

}  // namespace tarvik
