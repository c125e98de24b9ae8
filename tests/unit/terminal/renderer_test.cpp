// The renderer's byte-level promises: nothing for nothing, colours once, and
// the common cases (typing, moving the cursor) at their cheapest. Whether the
// bytes draw the right picture is checked in a terminal emulator
// (tests/end_to_end/renderer_in_emulator_test.cpp).
#include "support/platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace tarvik {
namespace {

constexpr std::uint8_t green_on_blue = 0x1A;

int count_colour_sets(const std::string& bytes) {
  static const std::regex sgr("\x1b\\[[0-9;]*m");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), sgr),
                                        std::sregex_iterator()));
}

// A renderer that has drawn a blue screen with the cursor shown as an
// underline at row 5, column 10.
struct drawn_screen : ::testing::Test {
  void SetUp() override {
    screen.cells.fill(cell{' ', green_on_blue});
    screen.changes.push_back({screen_change::kind::clear, green_on_blue});
    screen.cursor = cursor_shape::underline;
    screen.cursor_row = 5;
    screen.cursor_column = 10;
    present();
  }
  std::string present() {
    std::string bytes = painter.frame(screen);
    screen.changes.clear();
    return bytes;
  }
  text_screen screen;
  renderer painter;
};

TEST_F(drawn_screen, an_unchanged_screen_sends_nothing) {
  EXPECT_EQ(present(), "");
  // A cursor hidden while a key is handled and shown again at the same place
  // changed nothing either.
  screen.cursor = cursor_shape::hidden;
  screen.cursor = cursor_shape::underline;
  EXPECT_EQ(present(), "");
}

TEST_F(drawn_screen, a_character_typed_at_the_cursor_costs_its_glyph_alone) {
  screen.at(5, 10) = {'x', green_on_blue};
  screen.cursor_column = 11;
  EXPECT_EQ(present(), "x");

  // In the last column the cursor stays where the terminal leaves it.
  screen.cursor_column = 80;
  EXPECT_NE(present(), "");
  screen.at(5, 80) = {'y', green_on_blue};
  screen.cursor_column = 81;
  EXPECT_EQ(present(), "y");

  // A CP437 glyph goes out as its UTF-8.
  screen.at(6, 1) = {0xB0, green_on_blue};  // light shade
  screen.cursor_row = 6;
  screen.cursor_column = 2;
  EXPECT_EQ(present(), "\r\n\u2591");
}

TEST_F(drawn_screen, colours_are_sent_only_when_they_change) {
  screen.at(1, 1) = {'a', 0x1C};
  screen.at(3, 40) = {'b', 0x1C};
  EXPECT_EQ(count_colour_sets(present()), 1);
  screen.at(7, 7) = {'c', 0x1C};
  EXPECT_EQ(count_colour_sets(present()), 0);
  screen.at(8, 8) = {'d', green_on_blue};
  EXPECT_EQ(count_colour_sets(present()), 1);
}

TEST_F(drawn_screen, cursor_changes_send_one_sequence_each) {
  screen.cursor = cursor_shape::half_block;
  EXPECT_EQ(present(), "\x1b[2 q");
  screen.cursor = cursor_shape::hidden;
  EXPECT_EQ(present(), "\x1b[?25l");
  screen.cursor_row = 9;
  EXPECT_EQ(present(), "");  // a hidden cursor is not moved
  screen.cursor = cursor_shape::half_block;
  EXPECT_EQ(present(), "\x1b[9;10H\x1b[?25h");
  screen.cursor_column = 7;
  EXPECT_EQ(present(), "\x1b[3D");
}

TEST_F(drawn_screen, the_end_shows_the_cursor_and_resets_colours_and_shape) {
  screen.at(2, 1) = {'z', green_on_blue};
  screen.cursor = cursor_shape::hidden;
  screen.cursor_row = 3;
  screen.cursor_column = 1;
  const std::string bytes = painter.finish(screen);
  EXPECT_NE(bytes.find('z'), std::string::npos);
  EXPECT_TRUE(bytes.ends_with("z\r\n\x1b[0m\x1b[0 q\x1b[?25h")) << bytes;
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos) << "the last screen stays";
}

TEST_F(drawn_screen, after_invalidate_everything_is_drawn_again) {
  painter.invalidate();
  screen.at(4, 4) = {'q', 0x0E};
  const std::string bytes = present();
  EXPECT_EQ(bytes.find("\x1b[r\x1b[0;92;44m\x1b[H\x1b[2J"), 0u)
      << "no scroll region left, then erased in the colour most of the screen has";
  EXPECT_NE(bytes.find('q'), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[4 q"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[?25h"), std::string::npos);
}

TEST(renderer_notice, a_small_terminal_gets_a_centred_notice) {
  renderer painter;
  const std::string bytes = painter.too_small_notice(60, 20);
  EXPECT_EQ(bytes.find("\x1b[0m"), 0u);
  EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[10;13HTarvik needs a terminal of 80 x 25;"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[11;21Hthis one is 60 x 20."), std::string::npos);
}

}  // namespace
}  // namespace tarvik
