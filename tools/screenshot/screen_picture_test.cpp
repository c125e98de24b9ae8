// The screenshot tool's picture: terminal colours back to PC colours, and the
// SVG's runs, palette, escaping, blink and cursor.
#include <gtest/gtest.h>

#include <string>

#include "screenshot/screen_picture.h"

namespace tarvik::screenshot {
namespace {

int count(const std::string& text, const std::string& part) {
  int found = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

TEST(screen_picture, terminal_colours_become_pc_colours) {
  struct colour_case {
    const char* sgr;
    int foreground;
    int background;
    bool blink;
  };
  const colour_case cases[] = {
      {"\x1b[0m", 7, 0, false},                // the terminal's defaults
      {"\x1b[31;44m", 4, 1, false},            // ANSI red on blue: PC 4 on 1
      {"\x1b[92;44m", 10, 1, false},           // bright green stays 10
      {"\x1b[91;44m", 12, 1, false},           // bright red is PC light red 12
      {"\x1b[94;46m", 9, 3, false},            // bright blue is PC 9, cyan 3
      {"\x1b[93;43m", 14, 6, false},           // bright yellow 14 on brown 6
      {"\x1b[5;91;44m", 12, 1, true},          // blinking
      {"\x1b[38;5;13;48;5;1m", 13, 4, false},  // indexed forms
  };
  for (const colour_case& c : cases) {
    SCOPED_TRACE(c.sgr + 1);
    testing::emulator screen(2, 4);
    screen.feed(std::string(c.sgr) + "A\x1b[0m");
    const picture image = picture_of(screen);
    EXPECT_EQ(image.at(1, 1).text, "A");
    EXPECT_EQ(image.at(1, 1).foreground, c.foreground);
    EXPECT_EQ(image.at(1, 1).background, c.background);
    EXPECT_EQ(image.at(1, 1).blink, c.blink);
    EXPECT_EQ(image.at(2, 4).text, " ") << "an erased cell";
    EXPECT_EQ(image.at(2, 4).background, 0);
  }
}

TEST(screen_picture, svg_has_a_rect_per_background_run_and_a_text_per_colour_run) {
  picture image(2, 8);
  const std::string row_one[] = {"a", "<", "b", " ", "&", "\"", "X", " "};
  for (int column = 1; column <= 8; ++column) {
    picture_cell& cell = image.at(1, column);
    cell.text = row_one[column - 1];
    cell.foreground = column < 7 ? 10 : 12;
    cell.background = column < 7 ? 1 : 4;
    cell.blink = column == 7;
  }
  image.at(2, 2).text = "\u2588";  // a glyph beyond ASCII passes as UTF-8
  image.cursor_visible = true;
  image.cursor_row = 2;
  image.cursor_column = 3;

  const std::string svg = svg_of(image, "tarvgen & tarvshelf");
  EXPECT_NE(svg.find("<title>tarvgen &amp; tarvshelf</title>"), std::string::npos);
  EXPECT_NE(svg.find("width=\"80\" height=\"40\""), std::string::npos) << "10 x 20 cells";

  // Row 1: blue under six cells, red under two; row 2 black throughout.
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"60\" height=\"20\" fill=\"#0000AA\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<rect x=\"60\" y=\"0\" width=\"20\" height=\"20\" fill=\"#AA0000\"/>"),
            std::string::npos);
  EXPECT_NE(svg.find("<rect x=\"0\" y=\"20\" width=\"80\" height=\"20\" fill=\"#000000\"/>"),
            std::string::npos);
  EXPECT_EQ(count(svg, "<rect"), 4) << "three runs and the cursor";

  // The blank joins the light green run; the blinking light red X is its own.
  EXPECT_EQ(count(svg, "<text"), 3);
  EXPECT_NE(svg.find("fill=\"#55FF55\">a&lt;b &amp;&quot;</text>"), std::string::npos) << svg;
  const auto blinking = svg.find("fill=\"#FF5555\">X<animate");
  ASSERT_NE(blinking, std::string::npos) << svg;
  EXPECT_EQ(count(svg, "<animate"), 1);
  EXPECT_NE(svg.find("textLength=\"60\""), std::string::npos) << "the run spans its six cells";
  EXPECT_NE(svg.find(">\u2588</text>"), std::string::npos);

  // The cursor: an underline at row 2, column 3, in the cell's colour.
  EXPECT_NE(svg.find("<rect x=\"20\" y=\"36\" width=\"10\" height=\"2\" fill=\"#AAAAAA\">"),
            std::string::npos)
      << svg;
}

}  // namespace
}  // namespace tarvik::screenshot
