#pragma once
// The screen device of a Windows console (support/platform/screen_device.h):
// the cells written with WriteConsoleOutputW where they changed, the
// attribute byte as the console's own (the same sixteen colours in the same
// order), CP437 codes as their Unicode glyphs. Consoles cannot blink: the
// presenter redraws the blinking cells hidden and back. The cursor is the
// console's cursor.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "support/platform/screen_device.h"

namespace tarvik {

class console_screen final : public screen_device {
 public:
  // `output` is the console screen buffer; its attributes and cursor are put
  // back by finish() or, failing that, the destructor.
  explicit console_screen(void* output);
  ~console_screen();
  console_screen(const console_screen&) = delete;
  console_screen& operator=(const console_screen&) = delete;

  std::string_view window_word() const override { return "window"; }
  blink_drawing blink() const override { return blink_drawing::by_presenter; }
  // A console need not tell of every change of its window (one whose buffer
  // is taller than the window tells of none in height): the window is
  // compared with what it was.
  window_look look_at_window(bool told) override;
  void fit_screen(const screen_area& area) override { area_ = area; }
  void forget_picture(std::uint8_t blank, bool fits) override;
  void write_plain(plain_lines lines) override;
  void claim(std::uint8_t clear_attribute, bool fits) override;
  void draw(const text_screen& frame) override;
  void show_notice(std::span<const placed_text> lines) override;
  void bell() override;
  void finish(const text_screen* frame) override;
  void finish_plain(plain_lines lines) override;

 private:
  struct shown_cell {
    char16_t glyph = 0;
    std::uint16_t attribute = 0;
    friend bool operator==(const shown_cell&, const shown_cell&) = default;
  };

  bool measure();  // true when it could
  void draw_cells(const text_screen& frame);
  void draw_cursor(const text_screen& frame);
  // The whole window (the notice), or only the screen's cells in it.
  void blank_window(std::uint16_t attribute);
  void blank_screen_cells(std::uint16_t attribute);
  void put_back_modes();

  void* output_;
  // What the console was like before: put back at the end.
  std::uint16_t saved_attribute_ = 0x07;
  std::uint32_t saved_cursor_size_ = 25;
  bool saved_cursor_visible_ = true;
  bool modes_put_back_ = false;

  // The window: its top left cell in the buffer, its size (none until measured).
  int left_ = 0, top_ = 0;
  std::optional<window_size> size_;
  // Where the screen goes in it, as the presenter fits it.
  screen_area area_;
  // The notice's last row in the buffer: the shell goes on a row below it,
  // should the program end while the notice shows.
  std::optional<int> after_notice_;

  std::array<shown_cell, screen_columns * screen_rows> front_{};
  bool front_known_ = false;
  std::optional<int> cursor_row_, cursor_column_;
  std::optional<cursor_shape> shape_;

  // Cells handed to the console so far: what typing costs, as the
  // benchmark reads it through its peer.
  std::size_t cells_written_ = 0;
  friend class console_screen_peer;
};

}  // namespace tarvik
