#pragma once
// A terminal screen as a picture: the cells that a terminal emulator shows,
// taken back to the 16 PC colours, and written as an SVG image.
#include <string>
#include <string_view>
#include <vector>

#include "end_to_end/emulator.h"

namespace tarvik::screenshot {

struct picture_cell {
  std::string text = " ";  // UTF-8 of the glyph; a blank for an erased cell
  int foreground = 7;      // PC colour 0-15
  int background = 0;      // PC colour 0-15
  bool blink = false;
};

struct picture {
  int rows = 0;
  int columns = 0;
  std::vector<picture_cell> cells;  // row after row
  bool cursor_visible = false;
  int cursor_row = 1;  // from 1
  int cursor_column = 1;
  bool cursor_underline = true;  // otherwise the lower half of the cell
  bool cursor_blinks = false;

  picture(int rows_, int columns_)
      : rows(rows_), columns(columns_), cells(static_cast<std::size_t>(rows_ * columns_)) {}
  picture_cell& at(int row, int column) { return cells[index(row, column)]; }
  const picture_cell& at(int row, int column) const { return cells[index(row, column)]; }

 private:
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>((row - 1) * columns + (column - 1));
  }
};

// The PC colour that a terminal palette index (0-15) shows; `fallback` for
// the terminal's default colour (-1).
int pc_colour(int palette_index, int fallback);

// What `screen` shows now.
picture picture_of(const testing::emulator& screen);

// A standalone SVG of 10 x 20 pixel cells in the VGA text palette: one <rect>
// per run of equal background in a row, one <text> per run of equal
// foreground (blanks join the run around them), blinking text by <animate>,
// and the cursor where it is visible. `title` names the picture.
std::string svg_of(const picture& image, std::string_view title);

// `text` with &, <, >, " and ' written as XML entities.
std::string xml_escaped(std::string_view text);

}  // namespace tarvik::screenshot
