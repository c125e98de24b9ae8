#pragma once
// The screen on a real terminal: each present() sends what changed since the
// last one in one write; a resize repaints everything, and a terminal smaller
// than the screen gets a notice instead. Until the program first clears the
// screen, the terminal keeps what it shows and the output goes on below it as
// plain lines (an error before the first clear is reported under the shell's
// last lines, not on a wiped screen).
#include <optional>

#include "support/platform/terminal/renderer.h"
#include "support/platform/terminal/tty.h"
#include "support/platform/text_screen.h"

namespace tarvik {

class terminal_display : public display {
 public:
  // The tty stays the caller's; its mode is put back by restore().
  explicit terminal_display(tty& terminal);

  void text_written(std::string_view text) override;
  void line_ended() override;
  void present(text_screen& screen) override;
  void bell() override;
  void restore(text_screen& screen) override;

  // Shows the last presented screen again if the terminal was resized since
  // (SIGWINCH): the keyboard calls it while a key is awaited, when no
  // present() would come.
  void refresh();

 private:
  bool check_size();  // true when the terminal was resized
  void show(const text_screen& screen);

  tty& terminal_;
  renderer renderer_;
  std::optional<terminal_size> size_;
  bool too_small_ = false;
  bool notice_shown_ = false;
  const text_screen* last_screen_ = nullptr;
  bool restored_ = false;
  bool claimed_ = false;      // the screen is drawn cell by cell since the first clear
  std::string before_claim_;  // plain output not yet sent, before that
};

}  // namespace tarvik
