#pragma once
// The keyboard as lines of a file or pipe, for a standard input that is not
// a terminal: each line up to a line feed, a carriage return before it
// dropped, decoded from UTF-8 as the keyboard is.
#include <string>

#include "support/platform/keyboard.h"
#include "support/platform/waiter.h"

namespace tarvik {

class line_input : public keyboard {
 public:
  // The waiter stays the caller's. `terminal_line_mode`: the lines come from
  // a terminal in its own line mode, which shows them as they are typed on
  // the screen the program writes to; its typed-ahead lines can be dropped.
  line_input(int fd, waiter& waits, bool terminal_line_mode = false)
      : fd_(fd), waits_(waits), terminal_line_mode_(terminal_line_mode) {}

  // A key wait on lines takes the next byte; the end of input ends it.
  key read_key() override;
  // A whole line is already read in: the caller need not show the screen
  // before taking it, which keeps a long script from writing per line.
  bool key_waiting() override;
  void discard_typed_ahead() override;
  bool delivers_lines() const override { return true; }
  bool echoes_lines() const override { return terminal_line_mode_; }
  std::optional<std::string> read_line() override;
  int pending_signal() override;

 private:
  bool fill();
  int fd_;
  waiter& waits_;
  std::string buffer_;
  std::size_t next_ = 0;
  bool ended_ = false;
  bool terminal_line_mode_;
};

}  // namespace tarvik
