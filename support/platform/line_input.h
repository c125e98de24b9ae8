#pragma once
// The keyboard as lines of a file or pipe, for a standard input that is not
// a terminal: each line up to a line feed, a carriage return before it
// dropped, decoded from UTF-8 as the keyboard is; a byte-order mark at the
// start of a file or pipe is skipped.
#include <string>

#include "support/platform/keyboard.h"
#include "support/platform/waiter.h"

namespace tarvik {

// Where redirected lines come from; see line_input.
struct line_source {
  bool from_terminal = false;
  bool terminal_echoes = false;
};

class line_input : public keyboard {
 public:
  // The waiter stays the caller's. The lines come from a terminal in its own
  // line mode (`from_terminal`: its typed-ahead lines are dropped at the
  // end, so none reaches the shell), which may also be what shows them as
  // they are typed on the screen the program writes to (`terminal_echoes`).
  line_input(int fd, waiter& waits, line_source from = {})
      : fd_(fd), waits_(waits), from_(from), skip_mark_(!from.from_terminal) {}

  // A key wait on lines takes the next byte; the end of input ends it.
  key read_key() override;
  // A whole line is already read in: the caller need not show the screen
  // before taking it, which keeps a long script from writing per line.
  bool key_waiting() override;
  void discard_typed_ahead() override;
  bool delivers_lines() const override { return true; }
  bool echoes_lines() const override { return from_.terminal_echoes; }
  std::optional<std::string> read_line() override;
  int pending_signal() override;

 private:
  bool fill();
  int fd_;
  waiter& waits_;
  std::string buffer_;
  std::size_t next_ = 0;
  bool ended_ = false;
  line_source from_;
  // A UTF-8 byte-order mark at the start of a file or pipe is skipped.
  bool skip_mark_;
};

}  // namespace tarvik
