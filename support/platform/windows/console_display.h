#pragma once
// The screen in a Windows console: the cells written with WriteConsoleOutputW
// where they changed, the attribute byte as the console's own (the same
// sixteen colours in the same order), CP437 codes as their Unicode glyphs.
// Consoles cannot blink, so blinking cells are redrawn blank and back on a
// timer that the waiter keeps. The cursor is the console's cursor.
// A window smaller than the screen gets a notice instead. As on a terminal,
// the window keeps what it shows until the program first clears the screen,
// and output goes on below it as plain lines till then.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "support/platform/text_screen.h"
#include "support/platform/windows/console_waiter.h"

namespace tarvik {

class console_display : public display, private resize_listener, private blink_timer {
 public:
  using clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds blink_half_period{450};

  // `output` is the console screen buffer; its attributes and cursor are put
  // back by restore() or, failing that, the destructor. The waiter stays the
  // caller's; it keeps the blink and tells of resizes while the display exists.
  console_display(void* output, console_waiter& waits);
  ~console_display() override;
  console_display(const console_display&) = delete;
  console_display& operator=(const console_display&) = delete;

  void text_written(std::string_view text) override;
  void line_ended() override;
  void present(const text_screen& screen) override;
  void bell() override;
  void restore(const text_screen& screen) override;

  // The notice that the window is too small shows: keys wait unread until
  // the window is big enough again.
  bool keys_wait() const { return claimed_ && too_small_ && !restored_; }
  // The window measured again and, if it changed, the screen shown anew: a
  // console need not tell of every change of its window (one whose buffer is
  // taller than the window tells of none in height).
  void look_at_size() { terminal_resized(); }

  // Cells handed to the console so far, for the benchmark.
  std::size_t cells_written() const { return cells_written_; }

 private:
  // When blinking cells next change; nothing while none is shown.
  std::optional<clock::time_point> next_blink() const override;
  // The blink deadline passed: the blinking cells turn.
  void blink_tick() override;
  // The window was resized: measure it and show the last screen again.
  void terminal_resized() override;

  struct shown_cell {
    char16_t glyph = 0;
    std::uint16_t attribute = 0;
    friend bool operator==(const shown_cell&, const shown_cell&) = default;
  };

  void measure();
  bool size_changed();  // true when the window is no longer what it was
  void show(const text_screen& screen);
  void draw_cells(const text_screen& screen);
  void draw_cursor(const text_screen& screen);
  void show_notice();
  void blank_window(std::uint16_t attribute);
  void flush_plain();
  void put_back_modes();

  void* output_;
  console_waiter& waits_;
  // What the console was like before: put back at the end.
  std::uint16_t saved_attribute_ = 0x07;
  std::uint32_t saved_cursor_size_ = 25;
  bool saved_cursor_visible_ = true;
  bool modes_put_back_ = false;

  // The window: its top left cell in the buffer, its size.
  int left_ = 0, top_ = 0, columns_ = 0, rows_ = 0;
  bool too_small_ = false;
  bool notice_shown_ = false;

  std::array<shown_cell, screen_columns * screen_rows> front_{};
  bool front_known_ = false;
  std::optional<int> cursor_row_, cursor_column_;
  std::optional<cursor_shape> shape_;

  bool blink_visible_ = true;
  bool any_blinking_ = false;
  clock::time_point next_blink_{};

  text_screen last_screen_;  // what the last present() showed, for a blink or a repaint
  bool shown_once_ = false;
  bool claimed_ = false;
  bool restored_ = false;
  std::u16string before_claim_;
  std::size_t cells_written_ = 0;
};

}  // namespace tarvik
