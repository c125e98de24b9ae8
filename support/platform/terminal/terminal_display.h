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
#include "support/platform/waiter.h"

namespace tarvik {

class terminal_display : public display, private resize_listener {
 public:
  // The tty and the waiter stay the caller's; the tty's mode is put back by
  // restore(). The waiter tells the display of resizes while it exists.
  terminal_display(tty& terminal, waiter& waits, terminal_capabilities capabilities = {});
  ~terminal_display() override;
  terminal_display(const terminal_display&) = delete;
  terminal_display& operator=(const terminal_display&) = delete;

  void text_written(std::string_view text) override;
  void line_ended() override;
  void present(const text_screen& screen) override;
  void bell() override;
  void restore(const text_screen& screen) override;

  // The notice that the terminal is too small shows: keys wait unread
  // until a resize brings the screen back.
  bool keys_wait() const { return claimed_ && too_small_ && !restored_; }

 private:
  // A resize during a wait (SIGWINCH) shows the last presented screen again,
  // as no present() would come while a key is awaited.
  void terminal_resized() override;
  void terminal_leaving() override;
  void terminal_back() override;
  // Before the first bytes: a program started on the terminal's last row
  // scrolls the window first, and its lines before the first clear scroll
  // above row 25, which stays the program's.
  void start_output();
  bool check_size();  // true when the terminal was resized
  void size_changed();
  void show(const text_screen& screen);

  tty& terminal_;
  waiter& waits_;
  renderer renderer_;
  std::optional<terminal_size> size_;
  bool too_small_ = false;
  bool notice_shown_ = false;
  bool resized_ = false;       // told of a resize that no frame has shown yet
  text_screen last_screen_;    // what the last present() showed, for a repaint
  bool restored_ = false;
  bool started_ = false;
  bool region_set_ = false;   // rows 1 to 24 scroll, before the first clear
  bool stopped_ = false;      // put back for a stop from outside
  bool claimed_ = false;      // the screen is drawn cell by cell since the first clear
  std::string before_claim_;  // plain output not yet sent, before that
};

}  // namespace tarvik
