/*
 * Turns the screen held by a terminal emulator into an SVG string in two steps. First each cell is
 * copied into a plain picture, with terminal palette indices mapped back to PC colours. Then the
 * picture is written row by row, backgrounds before glyphs and the cursor last, because SVG paints
 * later elements over earlier ones. The helpers append to one shared string, so the order of calls
 * is the stacking order. Rows and columns count from 1 throughout, and pixel positions subtract
 * that 1.
 */
#include "screenshot/screen_picture.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "support/platform/pc_screen.h"

namespace tarvik::screenshot {
namespace {

constexpr int cell_width = 10;
constexpr int cell_height = 20;
constexpr int font_size = 16;
constexpr int baseline = 15;  // from the top of the cell

// A PC colour as the programs' own palette has it, "#AA5500".
std::string colour(int pc) {
  constexpr char digits[] = "0123456789ABCDEF";
  const std::uint32_t rgb = vga_palette[static_cast<std::size_t>(pc & 15)];
  std::string text = "#";
  // Takes six hex digits from the highest down: 0xAA5500 gives A at shift 20 and the final 0 at
  // shift 0.
  for (int shift = 20; shift >= 0; shift -= 4) text += digits[(rgb >> shift) & 0xF];
  return text;
}

bool blank(const picture_cell& cell) { return cell.text == " "; }

// Extends each run while the next cell has the same background. With six cells of colour 1 and two
// of colour 4, it writes widths 60 and 20. The column test must come before the lookup, since at()
// has no bounds check and one column too far lands in the next row or past the cells.
void add_backgrounds(std::string& svg, const picture& image, int row) {
  const int y = (row - 1) * cell_height;
  for (int start = 1; start <= image.columns;) {
    const int background = image.at(row, start).background;
    int end = start;
    while (end < image.columns && image.at(row, end + 1).background == background) ++end;
    svg += "<rect x=\"" + std::to_string((start - 1) * cell_width) + "\" y=\"" + std::to_string(y) +
           "\" width=\"" + std::to_string((end - start + 1) * cell_width) + "\" height=\"" +
           std::to_string(cell_height) + "\" fill=\"" + colour(background) + "\"/>\n";
    start = end + 1;
  }
}

// Nested inside an element, this shows it for the first half of each second and hides it for the
// second half.
constexpr const char* blinking =
    "<animate attributeName=\"opacity\" values=\"1;0\" keyTimes=\"0;0.5\" calcMode=\"discrete\" "
    "dur=\"1s\" repeatCount=\"indefinite\"/>";

// A run starts and ends at a visible character; blanks between two
// characters of the same colour and blink belong to it.
void add_texts(std::string& svg, const picture& image, int row) {
  // SVG places text by its baseline, not its top, so row 2 gives 20 + 15 = 35.
  const int y = (row - 1) * cell_height + baseline;
  int column = 1;
  for (;;) {
    while (column <= image.columns && blank(image.at(row, column))) ++column;
    if (column > image.columns) return;
    const picture_cell& first = image.at(row, column);
    const int start = column;
    int last = column;
    for (int next = column + 1; next <= image.columns; ++next) {
      const picture_cell& cell = image.at(row, next);
      if (blank(cell)) continue;
      if (cell.foreground != first.foreground || cell.blink != first.blink) break;
      // Moves only on visible characters, so trailing blanks never enter the run; the skip loop
      // passes over them on the next round.
      last = next;
    }
    std::string text;
    for (int c = start; c <= last; ++c) text += image.at(row, c).text;
    // textLength keeps every glyph in its cell whatever the font's advance.
    svg += "<text x=\"" + std::to_string((start - 1) * cell_width) + "\" y=\"" + std::to_string(y) +
           "\" textLength=\"" + std::to_string((last - start + 1) * cell_width) +
           "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" + colour(first.foreground) + "\">" +
           xml_escaped(text) + (first.blink ? blinking : "") + "</text>\n";
    column = last + 1;
  }
}

// Rows and columns must be at least 1 for the clamps to be valid. On row 2 an underline spans y 36
// to 38, a block y 30 to 40.
void add_cursor(std::string& svg, const picture& image) {
  if (!image.cursor_visible) return;
  const int row = std::clamp(image.cursor_row, 1, image.rows);
  const int column = std::clamp(image.cursor_column, 1, image.columns);
  // An underline two pixels high near the cell's foot, or its lower half.
  const int height = image.cursor_underline ? 2 : cell_height / 2;
  const int bottom = row * cell_height - (image.cursor_underline ? 2 : 0);
  svg += "<rect x=\"" + std::to_string((column - 1) * cell_width) + "\" y=\"" +
         std::to_string(bottom - height) + "\" width=\"" + std::to_string(cell_width) +
         "\" height=\"" + std::to_string(height) + "\" fill=\"" +
         colour(image.at(row, column).foreground) + "\">" + (image.cursor_blinks ? blinking : "") +
         "</rect>\n";
}

}  // namespace

int pc_colour(int palette_index, int fallback) {
  if (palette_index < 0 || palette_index > 15) return fallback;
  // ANSI orders red before blue; 8 to 15 are the bright ones in both.
  constexpr std::array<int, 8> swap = {0, 4, 2, 6, 1, 5, 3, 7};
  // The low three bits are reordered and the bright bit is kept: 12 becomes 1 + 8 = 9.
  return swap[static_cast<std::size_t>(palette_index & 7)] + (palette_index & 8);
}

picture picture_of(const testing::emulator& screen) {
  picture image(screen.rows(), screen.columns());
  for (int row = 1; row <= image.rows; ++row) {
    for (int column = 1; column <= image.columns; ++column) {
      picture_cell& cell = image.at(row, column);
      cell.text = screen.text(row, column);
      cell.foreground = pc_colour(screen.foreground(row, column), 7);
      cell.background = pc_colour(screen.background(row, column), 0);
      cell.blink = screen.blink(row, column);
    }
  }
  image.cursor_visible = screen.cursor_visible();
  image.cursor_row = screen.cursor_row();
  image.cursor_column = screen.cursor_column();
  // Every shape other than the underline, a bar included, is drawn as the half block.
  image.cursor_underline = screen.cursor_shape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
  image.cursor_blinks = screen.cursor_blinks();
  return image;
}

// Works byte by byte in one pass: UTF-8 bytes beyond ASCII never equal these characters, and an
// ampersand just written is not escaped again.
std::string xml_escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string svg_of(const picture& image, std::string_view title) {
  const std::string width = std::to_string(image.columns * cell_width);
  const std::string height = std::to_string(image.rows * cell_height);
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height + "\" role=\"img\">\n";
  svg += "<title>" + xml_escaped(title) + "</title>\n";
  svg += "<g shape-rendering=\"crispEdges\">\n";
  for (int row = 1; row <= image.rows; ++row) add_backgrounds(svg, image, row);
  svg += "</g>\n";
  // Without preserved white space, consecutive blanks inside a run would collapse and textLength
  // would stretch the remaining glyphs out of their cells.
  svg += "<g font-family=\"monospace\" font-size=\"" + std::to_string(font_size) +
         "\" xml:space=\"preserve\" style=\"white-space:pre\">\n";
  for (int row = 1; row <= image.rows; ++row) add_texts(svg, image, row);
  svg += "</g>\n";
  add_cursor(svg, image);
  svg += "</svg>\n";
  return svg;
}

}  // namespace tarvik::screenshot
