/*
 * Shows the program's text screen in a console window, in two phases. At first text_written() and
 * line_ended() gather plain output, which present() sends on; the first present() whose changes
 * hold a clear claims the window, and from then on the screen's cells are drawn by difference from
 * front_, the picture last sent. present() also copies the screen into last_screen_, so that a
 * blink tick or a resize can redraw between two calls. The window's place and size, taken by
 * measure(), decide between cells and notice. restore() ends it all: present(), bell() and the
 * waiter's callbacks do nothing afterwards.
 */
#include "support/platform/windows/console_display.h"

#include <windows.h>

#include <algorithm>

#include "support/platform/cp437.h"

namespace tarvik {
namespace {

// Bit 7 of the PC attribute is blink; on the console it would be a bright background.
constexpr std::uint8_t colour_bits = 0x7F;
constexpr std::uint8_t blink_bit = 0x80;

// The console's cursor heights, in per cent of the cell.
constexpr DWORD half_block_size = 50;
constexpr DWORD underline_size = 15;

HANDLE as_handle(void* h) { return static_cast<HANDLE>(h); }

}  // namespace

console_display::console_display(void* output, console_waiter& waits) : output_(output), waits_(waits) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  // A query that fails leaves the header's defaults to be put back: attribute 0x07, a cursor of 25
  // per cent, visible.
  if (GetConsoleScreenBufferInfo(as_handle(output_), &info)) saved_attribute_ = info.wAttributes;
  CONSOLE_CURSOR_INFO cursor;
  if (GetConsoleCursorInfo(as_handle(output_), &cursor)) {
    saved_cursor_size_ = cursor.dwSize;
    saved_cursor_visible_ = cursor.bVisible;
  }
  measure();
  waits_.tell_resizes(this);
  waits_.keep_blinking(this);
}

// The waiter is told to forget the display first, as it outlives it and would be left with
// pointers to a dead object.
console_display::~console_display() {
  waits_.tell_resizes(nullptr);
  waits_.keep_blinking(nullptr);
  put_back_modes();
}

void console_display::put_back_modes() {
  // Both restore() and the destructor come here; a second run would overwrite whatever cursor or
  // colours were set in between.
  if (modes_put_back_) return;
  modes_put_back_ = true;
  CONSOLE_CURSOR_INFO cursor{saved_cursor_size_, saved_cursor_visible_ ? TRUE : FALSE};
  SetConsoleCursorInfo(as_handle(output_), &cursor);
  SetConsoleTextAttribute(as_handle(output_), saved_attribute_);
}

void console_display::measure() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(as_handle(output_), &info)) return;
  left_ = info.srWindow.Left;
  top_ = info.srWindow.Top;
  // The window's edges are inclusive, hence the 1: Left 0 and Right 79 make 80 columns.
  columns_ = info.srWindow.Right - info.srWindow.Left + 1;
  rows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
  too_small_ = columns_ < screen_columns || rows_ < screen_rows;
}

void console_display::text_written(std::string_view text) {
  if (claimed_) return;
  // Through uint8_t first: where char is signed, code 0xC9 would be -55 instead of 201.
  for (char c : text) before_claim_ += static_cast<char16_t>(cp437_to_unicode(static_cast<std::uint8_t>(c)));
}

void console_display::line_ended() {
  if (!claimed_) before_claim_ += u"\r\n";
}

void console_display::flush_plain() {
  if (before_claim_.empty()) return;
  DWORD written = 0;
  WriteConsoleW(as_handle(output_), before_claim_.data(), static_cast<DWORD>(before_claim_.size()),
                &written, nullptr);
  before_claim_.clear();
}

void console_display::blank_window(std::uint16_t attribute) {
  DWORD done = 0;
  // Filled row by row, since the buffer can be wider than the window and one long run would spill
  // into cells beside it. The fills leave the cursor where it is.
  for (int row = 0; row < rows_; ++row) {
    const COORD at{static_cast<SHORT>(left_), static_cast<SHORT>(top_ + row)};
    FillConsoleOutputCharacterW(as_handle(output_), L' ', static_cast<DWORD>(columns_), at, &done);
    FillConsoleOutputAttribute(as_handle(output_), attribute, static_cast<DWORD>(columns_), at, &done);
  }
}

void console_display::show_notice() {
  blank_window(saved_attribute_);
  const std::wstring lines[2] = {
      L"Tarvik needs a window of 80 x 25;",
      L"this one is " + std::to_wstring(columns_) + L" x " + std::to_wstring(rows_) + L".",
  };
  // Rows and columns count from 1 here. In a window of 60 x 20 the first line, 33 characters long,
  // goes to row 10, column (60 - 33) / 2 + 1 = 14. A window of one row gets just the first line.
  const int first_row = std::max(1, rows_ / 2);
  for (int i = 0; i < 2 && first_row + i <= std::max(rows_, 1); ++i) {
    const int width = static_cast<int>(lines[i].size());
    const int column = std::max(1, (columns_ - width) / 2 + 1);
    const COORD at{static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + first_row + i - 1)};
    DWORD done = 0;
    WriteConsoleOutputCharacterW(as_handle(output_), lines[i].c_str(), static_cast<DWORD>(width), at, &done);
  }
  CONSOLE_CURSOR_INFO hidden{saved_cursor_size_, FALSE};
  SetConsoleCursorInfo(as_handle(output_), &hidden);
  // The cursor is now hidden and the notice covers the cells, so both records are dropped; the
  // next draw then sets the shape and writes the full screen again.
  shape_.reset();
  front_known_ = false;
  notice_shown_ = true;
}

// Sends at most one span per row, from the first differing cell to the last. If columns 5 and 70
// differ, first is 4 and last is 69, and 66 cells go out in one call, the unchanged ones between
// them included.
void console_display::draw_cells(const text_screen& screen) {
  any_blinking_ = false;
  CHAR_INFO span[screen_columns];
  for (int row = 1; row <= screen_rows; ++row) {
    int first = 0, last = -1;
    shown_cell wanted[screen_columns];
    for (int column = 1; column <= screen_columns; ++column) {
      const cell& c = screen.at(row, column);
      const bool blinking = c.attribute & blink_bit;
      any_blinking_ = any_blinking_ || blinking;
      shown_cell& w = wanted[column - 1];
      w.attribute = c.attribute & colour_bits;
      // In the dark half of the blink the glyph becomes a space on the same background. The
      // comparison below sees that as a difference, so turning blink_visible_ and drawing again is
      // all a blink takes.
      w.glyph = blinking && !blink_visible_ ? u' ' : static_cast<char16_t>(cp437_to_unicode(c.character));
      const shown_cell& front = front_[(row - 1) * screen_columns + column - 1];
      if (!front_known_ || !(front == w)) {
        if (last < 0) first = column - 1;
        last = column - 1;
      }
    }
    if (last < 0) continue;
    for (int i = first; i <= last; ++i) {
      span[i - first].Char.UnicodeChar = static_cast<WCHAR>(wanted[i].glyph);
      span[i - first].Attributes = wanted[i].attribute;
      front_[(row - 1) * screen_columns + i] = wanted[i];
    }
    const SHORT y = static_cast<SHORT>(top_ + row - 1);
    SMALL_RECT region{static_cast<SHORT>(left_ + first), y, static_cast<SHORT>(left_ + last), y};
    WriteConsoleOutputW(as_handle(output_), span, COORD{static_cast<SHORT>(last - first + 1), 1}, COORD{0, 0},
                        &region);
    cells_written_ += static_cast<std::size_t>(last - first + 1);
  }
  front_known_ = true;
}

void console_display::draw_cursor(const text_screen& screen) {
  // A cursor past the last column, say at 81, is shown on column 80.
  const int column = std::min(screen.cursor_column, screen_columns);
  // An empty optional differs from every number, so resetting cursor_row_ is enough to force the
  // move.
  if (cursor_row_ != screen.cursor_row || cursor_column_ != column) {
    SetConsoleCursorPosition(as_handle(output_),
                             COORD{static_cast<SHORT>(left_ + column - 1), static_cast<SHORT>(top_ + screen.cursor_row - 1)});
    cursor_row_ = screen.cursor_row;
    cursor_column_ = column;
  }
  if (shape_ != screen.cursor) {
    CONSOLE_CURSOR_INFO info{saved_cursor_size_, TRUE};
    switch (screen.cursor) {
      case cursor_shape::hidden:
        info.bVisible = FALSE;
        break;
      case cursor_shape::half_block:
        info.dwSize = half_block_size;
        break;
      case cursor_shape::underline:
        info.dwSize = underline_size;
        break;
    }
    SetConsoleCursorInfo(as_handle(output_), &info);
    shape_ = screen.cursor;
  }
}

void console_display::show(const text_screen& screen) {
  if (too_small_) {
    if (!notice_shown_) show_notice();
    return;
  }
  draw_cells(screen);
  draw_cursor(screen);
  // With no blinking cell left the phase goes back to visible, so that blinking text drawn later
  // starts out readable.
  if (!any_blinking_) blink_visible_ = true;
}

void console_display::present(const text_screen& screen) {
  if (restored_) return;
  if (!claimed_) {
    const auto clear = std::find_if(screen.changes.begin(), screen.changes.end(),
                                    [](const screen_change& c) { return c.what == screen_change::kind::clear; });
    if (clear == screen.changes.end()) {
      flush_plain();
      return;
    }
    claimed_ = true;
    // Text not yet flushed is dropped, as the clear would wipe it anyway. The window is measured
    // again because plain output may have scrolled it down the buffer since the constructor ran.
    before_claim_.clear();
    measure();
    // The screen goes at the window's top; the rest of the window gets the
    // clear's colours, as a terminal's erase gives them.
    if (!too_small_) blank_window(clear->attribute & colour_bits);
  }
  // A resize the keyboard saw while no wait was on: measured now.
  if (waits_.take_resize() && shown_once_) size_changed();
  const bool was_blinking = any_blinking_;
  show(screen);
  // The deadline is set only when blinking begins. Setting it at each call would push it ahead,
  // and a program presenting more often than every 450 ms would stop the blink.
  if (any_blinking_ && !was_blinking) next_blink_ = clock::now() + blink_half_period;
  last_screen_.cells = screen.cells;
  last_screen_.cursor_row = screen.cursor_row;
  last_screen_.cursor_column = screen.cursor_column;
  last_screen_.cursor = screen.cursor;
  shown_once_ = true;
}

std::optional<console_display::clock::time_point> console_display::next_blink() const {
  if (restored_ || !claimed_ || too_small_ || !any_blinking_) return std::nullopt;
  return next_blink_;
}

void console_display::blink_tick() {
  if (!next_blink() || !shown_once_) return;
  blink_visible_ = !blink_visible_;
  // Counted from now rather than from the missed deadline, so a late tick is not followed by a
  // burst of them.
  next_blink_ = clock::now() + blink_half_period;
  draw_cells(last_screen_);
}

// Whatever the console did with the window's cells, they are no longer known.
bool console_display::size_changed() {
  const int old_columns = columns_, old_rows = rows_, old_left = left_, old_top = top_;
  measure();
  // A window that merely moved over the buffer counts as changed too, since cells are addressed by
  // buffer position.
  if (columns_ == old_columns && rows_ == old_rows && left_ == old_left && top_ == old_top) return false;
  front_known_ = false;
  notice_shown_ = false;
  cursor_row_.reset();
  shape_.reset();
  if (!too_small_) blank_window(last_screen_.at(screen_rows, 1).attribute & colour_bits);
  return true;
}

void console_display::terminal_resized() {
  if (restored_ || !claimed_ || !shown_once_) return;
  if (size_changed()) show(last_screen_);
}

void console_display::bell() {
  if (restored_) return;
  DWORD written = 0;
  WriteConsoleW(as_handle(output_), L"\a", 1, &written, nullptr);
}

void console_display::restore(const text_screen& screen) {
  if (restored_) return;
  if (!claimed_) {
    flush_plain();
  } else {
    measure();
    // Blinking cells must not be left blank if the program ends in the dark half.
    blink_visible_ = true;
    if (too_small_) {
      if (!notice_shown_) show_notice();
    } else {
      draw_cells(screen);
      draw_cursor(screen);
    }
  }
  // After the drawing, because draw_cursor() sets a shape of its own.
  put_back_modes();
  restored_ = true;
}

}  // namespace tarvik
