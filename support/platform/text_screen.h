#pragma once
// The 80 x 25 cell screen. It is the truth; a display only shows it.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tarvik {

inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;
inline constexpr int scroll_rows = 24;  // rows 1 to 24 scroll; row 25 stays

// Attribute byte: bits 0-3 foreground, 4-6 background, 7 blink.
struct cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
  friend bool operator==(const cell&, const cell&) = default;
};

// The values are the DECSCUSR numbers a terminal gets for the shape
// (0 marks hidden, which is DECTCEM's job instead).
enum class cursor_shape : std::uint8_t { hidden = 0, half_block = 2, underline = 4 };

// Whole-screen operations recorded since the last frame, so that a display can
// send one erase or one scroll instead of every cell.
struct screen_change {
  enum class kind : std::uint8_t { clear, scroll_up } what;
  std::uint8_t attribute;  // the blank that the clear or scroll put in
};

struct text_screen {
  std::array<cell, screen_columns * screen_rows> cells{};
  // The visible cursor, rows and columns counted from 1; column 81 is shown on 80.
  int cursor_row = 1;
  int cursor_column = 1;
  cursor_shape cursor = cursor_shape::hidden;
  std::vector<screen_change> changes;

  cell& at(int row, int column) { return cells[(row - 1) * screen_columns + (column - 1)]; }
  const cell& at(int row, int column) const {
    return cells[(row - 1) * screen_columns + (column - 1)];
  }
};

// Where the screen goes: a terminal, plain text on a pipe, or a test.
class display {
 public:
  virtual ~display() = default;

  // Plain-text view of the output, for a standard output that is not a terminal:
  // the characters written, and the line ends a program asks for (not the wraps).
  virtual void text_written(std::string_view) {}
  virtual void line_ended() {}

  // Make the terminal show `screen` as it now stands. Called before every
  // wait (a key, a pause); the owner of the screen then forgets its changes.
  virtual void present(const text_screen&) {}

  // Whether the screen's cells are ever looked at. A plain-text output takes
  // only the text and the line ends, so the console then keeps no more of the
  // screen than the output position: no cell is written, no row scrolled.
  virtual bool shows_cells() const { return true; }

  virtual void bell() {}
  // Whether what is presented can be seen: false while a window too small
  // for the screen shows a notice in its place.
  virtual bool screen_shown() const { return true; }
  // The program ends: last screen stays, cursor shown, modes and colours reset.
  virtual void restore(const text_screen&) {}
};

}  // namespace tarvik
