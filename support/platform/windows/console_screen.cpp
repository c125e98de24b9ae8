/*
 * Draws text frames into a console screen buffer, sending only the stretch of each row that
 * differs from front_, the copy of what was last sent. The remembered cells, cursor place and
 * cursor shape must be forgotten whenever something else disturbs the window, or the next draw()
 * would skip what needs redrawing. Frame positions count from 1 and are shifted by left_ and top_,
 * the window's corner in the buffer, so a moved window has to be measured before drawing. The
 * attribute and cursor look found at the start are put back once, by a finishing call or else the
 * destructor.
 */
#include "support/platform/windows/console_screen.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "support/platform/cp437.h"

namespace tarvik {
namespace {

// Bit 7 of the PC attribute is blink; on the console it would be a bright
// background. The presenter turns the blink.
constexpr std::uint8_t colour_bits = 0x7F;

// The console's cursor heights, in per cent of the cell.
constexpr DWORD half_block_size = 50;
constexpr DWORD underline_size = 15;

HANDLE as_handle(void* h) { return static_cast<HANDLE>(h); }

}  // namespace

console_screen::console_screen(void* output) : output_(output) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(as_handle(output_), &info)) saved_attribute_ = info.wAttributes;
  CONSOLE_CURSOR_INFO cursor;
  if (GetConsoleCursorInfo(as_handle(output_), &cursor)) {
    saved_cursor_size_ = cursor.dwSize;
    saved_cursor_visible_ = cursor.bVisible;
  }
  measure();
}

console_screen::~console_screen() { put_back_modes(); }

void console_screen::put_back_modes() {
  // The finishing calls and the destructor all come here; the flag keeps a later call from
  // changing the console again.
  if (modes_put_back_) return;
  modes_put_back_ = true;
  CONSOLE_CURSOR_INFO cursor{saved_cursor_size_, saved_cursor_visible_ ? TRUE : FALSE};
  SetConsoleCursorInfo(as_handle(output_), &cursor);
  SetConsoleTextAttribute(as_handle(output_), saved_attribute_);
}

bool console_screen::measure() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  // On failure the old corner and size stay, so look_at_window() reports no change.
  if (!GetConsoleScreenBufferInfo(as_handle(output_), &info)) return false;
  left_ = info.srWindow.Left;
  top_ = info.srWindow.Top;
  // Both edges are inclusive: Left 0 and Right 79 make 80 columns.
  size_ = window_size{info.srWindow.Right - info.srWindow.Left + 1,
                      info.srWindow.Bottom - info.srWindow.Top + 1};
  return true;
}

screen_device::window_look console_screen::look_at_window(bool) {
  const int old_left = left_, old_top = top_;
  const std::optional<window_size> old_size = size_;
  measure();
  // Comparing has_value() first means old_size is dereferenced only when both sizes exist.
  const bool same_size =
      old_size.has_value() == size_.has_value() &&
      (!size_ || (old_size->columns == size_->columns && old_size->rows == size_->rows));
  // A window that only scrolled counts as changed too, because cells are addressed in the buffer:
  // when top_ goes from 0 to 5, each row's target moves by 5.
  return {size_, !(same_size && left_ == old_left && top_ == old_top)};
}

// Whatever the console did with the window's cells, they are no longer known.
void console_screen::forget_picture(std::uint8_t blank, bool fits) {
  front_known_ = false;
  // Clearing the row alone is enough, as draw_cursor() moves the cursor if either the row or the
  // column differs.
  cursor_row_.reset();
  shape_.reset();
  if (fits) blank_screen_cells(blank & colour_bits);
}

void console_screen::write_plain(plain_lines lines) {
  std::u16string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Breaks go between lines only, so three lines get two breaks and the cursor stays at the end
    // of the last one.
    if (i > 0) text += u"\r\n";
    for (char c : lines[i])
      text += static_cast<char16_t>(cp437_to_unicode(static_cast<std::uint8_t>(c)));
  }
  if (text.empty()) return;
  DWORD written = 0;
  WriteConsoleW(as_handle(output_), text.data(), static_cast<DWORD>(text.size()), &written,
                nullptr);
}

void console_screen::blank_window(std::uint16_t attribute) {
  if (!size_) return;
  DWORD done = 0;
  // Filled row by row, because a fill runs on through the buffer's full width and would reach
  // cells outside a window narrower than the buffer.
  for (int row = 0; row < size_->rows; ++row) {
    const COORD at{static_cast<SHORT>(left_), static_cast<SHORT>(top_ + row)};
    FillConsoleOutputCharacterW(as_handle(output_), L' ', static_cast<DWORD>(size_->columns), at,
                                &done);
    FillConsoleOutputAttribute(as_handle(output_), attribute, static_cast<DWORD>(size_->columns),
                               at, &done);
  }
}

// A larger window keeps what it showed around the screen's cells.
void console_screen::blank_screen_cells(std::uint16_t attribute) {
  if (!size_) return;
  DWORD done = 0;
  // Clipped to the window, so that no cell outside it is blanked: with 25 rows wanted and 24
  // there, 24 are filled.
  const int rows = std::min(area_.rows, size_->rows);
  const auto columns = static_cast<DWORD>(std::min(screen_columns, size_->columns));
  for (int row = 0; row < rows; ++row) {
    const COORD at{static_cast<SHORT>(left_), static_cast<SHORT>(top_ + row)};
    FillConsoleOutputCharacterW(as_handle(output_), L' ', columns, at, &done);
    FillConsoleOutputAttribute(as_handle(output_), attribute, columns, at, &done);
  }
}

// The screen goes at the window's top left, blank in the clear's colours.
void console_screen::claim(std::uint8_t clear_attribute, bool fits) {
  if (fits) blank_screen_cells(clear_attribute & colour_bits);
}

void console_screen::show_notice(std::span<const placed_text> lines) {
  blank_window(saved_attribute_);
  for (const placed_text& line : lines) {
    // Each char is widened as it stands, without the CP437 mapping of write_plain(), so the
    // notice's text has to be ASCII.
    const std::wstring text(line.text.begin(), line.text.end());
    const COORD at{static_cast<SHORT>(left_ + line.column - 1),
                   static_cast<SHORT>(top_ + line.row - 1)};
    DWORD done = 0;
    WriteConsoleOutputCharacterW(as_handle(output_), text.c_str(), static_cast<DWORD>(text.size()),
                                 at, &done);
  }
  after_notice_.reset();
  // The last line's row in the buffer, counted from 0, for finish() to continue below: with top_
  // 10 and row 12 it is 21.
  if (!lines.empty()) after_notice_ = top_ + lines.back().row - 1;
  CONSOLE_CURSOR_INFO hidden{saved_cursor_size_, FALSE};
  SetConsoleCursorInfo(as_handle(output_), &hidden);
  // Forgetting the shape makes the next draw_cursor() show the cursor again. The remembered
  // position still holds, since neither the fills nor the character writes move the cursor.
  shape_.reset();
  front_known_ = false;
}

void console_screen::draw_cells(const text_screen& frame) {
  CHAR_INFO span[screen_columns];
  // A window of 24 rows shows rows 1 to 24: row 25 is left out.
  for (int row = 1; row <= area_.rows; ++row) {
    // The bounds of the changed cells, counted from 0; last stays -1 while the row has no change.
    // Changes in columns 5 and 9 give first 4 and last 8, and all five cells are sent in one
    // write, the unchanged ones between included.
    int first = 0, last = -1;
    shown_cell wanted[screen_columns];
    for (int column = 1; column <= screen_columns; ++column) {
      const cell& c = frame.at(row, column);
      shown_cell& w = wanted[column - 1];
      // The blink bit is dropped before comparing, so 0x9E and 0x1E count as the same cell and are
      // not redrawn.
      w.attribute = c.attribute & colour_bits;
      w.glyph = static_cast<char16_t>(cp437_to_unicode(c.character));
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
    WriteConsoleOutputW(as_handle(output_), span, COORD{static_cast<SHORT>(last - first + 1), 1},
                        COORD{0, 0}, &region);
    cells_written_ += static_cast<std::size_t>(last - first + 1);
  }
  front_known_ = true;
}

void console_screen::draw_cursor(const text_screen& frame) {
  // A frame's cursor may lie beyond what is shown; it is held at the last column or row, so row 25
  // becomes 24 in an area of 24 rows.
  const int column = std::min(frame.cursor_column, screen_columns);
  const int row = std::min(frame.cursor_row, area_.rows);
  // An empty optional differs from any number, so after forget_picture() the position is sent even
  // if it is the same.
  if (cursor_row_ != row || cursor_column_ != column) {
    SetConsoleCursorPosition(as_handle(output_), COORD{static_cast<SHORT>(left_ + column - 1),
                                                       static_cast<SHORT>(top_ + row - 1)});
    cursor_row_ = row;
    cursor_column_ = column;
  }
  if (shape_ != frame.cursor) {
    // The console accepts sizes from 1 to 100 only, even for a hidden cursor, so the saved size
    // fills the field when no shape sets one.
    CONSOLE_CURSOR_INFO info{saved_cursor_size_, TRUE};
    switch (frame.cursor) {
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
    shape_ = frame.cursor;
  }
}

void console_screen::draw(const text_screen& frame) {
  draw_cells(frame);
  draw_cursor(frame);
}

void console_screen::bell() {
  DWORD written = 0;
  WriteConsoleW(as_handle(output_), L"\a", 1, &written, nullptr);
}

// With a frame, it is drawn a last time. With null, the cursor is moved below the notice if one
// was shown; otherwise only the modes are put back.
void console_screen::finish(const text_screen* frame) {
  if (frame != nullptr) {
    draw_cells(*frame);
    draw_cursor(*frame);
  } else if (after_notice_) {
    // The notice stays; the shell goes on on a row of its own below it.
    SetConsoleCursorPosition(as_handle(output_),
                             COORD{static_cast<SHORT>(left_), static_cast<SHORT>(*after_notice_)});
    DWORD written = 0;
    WriteConsoleW(as_handle(output_), L"\r\n", 2, &written, nullptr);
  }
  // Comes last, because draw_cursor() above may set the cursor's size and visibility.
  put_back_modes();
}

void console_screen::finish_plain(plain_lines lines) {
  write_plain(lines);
  put_back_modes();
}

}  // namespace tarvik
