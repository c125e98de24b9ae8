// The renderer's byte-level promises: nothing for nothing, colours once, and
// the common cases (typing, moving the cursor) at their cheapest. Whether the
// bytes draw the right picture is checked in a terminal emulator
// (tests/end_to_end/renderer_in_emulator_test.cpp).
#include "support/platform/presenter.h"
#include "support/platform/terminal/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <string_view>

namespace tarvik {
namespace {

constexpr std::uint8_t green_on_blue = 0x1A;

int count_colour_sets(const std::string& bytes) {
  static const std::regex sgr("\x1b\\[[0-9;]*m");
  return static_cast<int>(
      std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), sgr), std::sregex_iterator()));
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

// The line editor's "? " answer with a 20-character tail on row 6, drawn on a
// terminal with the given capabilities, the cursor before the tail.
struct line_with_a_tail {
  explicit line_with_a_tail(terminal_capabilities capabilities) : painter(capabilities) {
    screen.cells.fill(cell{' ', green_on_blue});
    screen.changes.push_back({screen_change::kind::clear, green_on_blue});
    put(6, 1, "? ABCDEFGHIJKLMNOPQRST");
    screen.cursor = cursor_shape::half_block;
    screen.cursor_row = 6;
    screen.cursor_column = 3;
    present();
  }
  void put(int row, int column, std::string_view text) {
    for (char c : text) screen.at(row, column++) = {static_cast<std::uint8_t>(c), green_on_blue};
  }
  std::string present() {
    std::string bytes = painter.frame(screen);
    screen.changes.clear();
    return bytes;
  }
  text_screen screen;
  renderer painter;
};

constexpr terminal_capabilities xterm = {.cursor_addressing = true,
                                         .background_colour_erase = true,
                                         .insert_characters = true,
                                         .delete_characters = true,
                                         .true_colour = false};

TEST(renderer_shifts, a_character_inserted_before_a_tail_moves_the_tail) {
  line_with_a_tail line(xterm);
  line.put(6, 3, "xABCDEFGHIJKLMNOPQRST");
  line.screen.cursor_column = 4;
  EXPECT_EQ(line.present(), "\x1b[@x");

  line_with_a_tail plain(terminal_capabilities{});  // without insert character
  plain.put(6, 3, "xABCDEFGHIJKLMNOPQRST");
  plain.screen.cursor_column = 4;
  const std::string rewritten = plain.present();
  EXPECT_EQ(rewritten.size(), 26u) << "the tail rewritten, and the cursor back";
}

TEST(renderer_shifts, a_character_deleted_before_a_tail_moves_the_tail) {
  line_with_a_tail line(xterm);
  line.put(6, 3, "BCDEFGHIJKLMNOPQRST ");  // Del on the A
  EXPECT_EQ(line.present(), "\x1b[P");
  line.put(6, 3, "FGHIJKLMNOPQRST     ");  // four more at once
  EXPECT_EQ(line.present(), "\x1b[4P");
}

TEST(renderer_shifts, without_background_colour_erase_the_cells_deleting_opens_are_written) {
  line_with_a_tail line({true, false, true, true, false});
  line.put(6, 3, "BCDEFGHIJKLMNOPQRST ");
  const std::string bytes = line.present();
  // The shift, then the blank at the row's end in the colour, and back.
  EXPECT_EQ(bytes, "\x1b[P\x1b[77C \x1b[6;3H");
}

TEST(renderer_without_erase, blanks_are_written_in_their_colour) {
  renderer painter({true, false, false, false, false});
  text_screen screen;
  screen.cells.fill(cell{' ', green_on_blue});
  screen.changes.push_back({screen_change::kind::clear, green_on_blue});
  screen.cursor = cursor_shape::hidden;
  std::string bytes = painter.frame(screen);
  screen.changes.clear();
  EXPECT_GE(std::count(bytes.begin(), bytes.end(), ' '), screen_columns * screen_rows)
      << "every cell of the first frame";

  screen.at(3, 5) = {'h', green_on_blue};
  screen.at(3, 6) = {'i', green_on_blue};
  painter.frame(screen);
  // A clear blanks the two cells that show text, and erases nothing.
  screen.cells.fill(cell{' ', green_on_blue});
  screen.changes.push_back({screen_change::kind::clear, green_on_blue});
  bytes = painter.frame(screen);
  screen.changes.clear();
  EXPECT_EQ(bytes, "\x1b[2D  ");

  // A scroll of a full window writes its new row.
  for (int row = 1; row <= scroll_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      screen.at(row, column) = {static_cast<std::uint8_t>('a' + (row + column) % 26),
                                green_on_blue};
    }
  }
  painter.frame(screen);
  std::copy(screen.cells.begin() + screen_columns,
            screen.cells.begin() + scroll_rows * screen_columns, screen.cells.begin());
  for (int column = 1; column <= screen_columns; ++column)
    screen.at(24, column) = {' ', green_on_blue};
  screen.changes.push_back({screen_change::kind::scroll_up, green_on_blue});
  bytes = painter.frame(screen);
  EXPECT_NE(bytes.find('\n'), std::string::npos) << "sent as a scroll";
  EXPECT_GE(std::count(bytes.begin(), bytes.end(), ' '), screen_columns);
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);
}

TEST(renderer_true_colour, the_pc_colours_are_their_exact_values) {
  renderer painter({.cursor_addressing = true,
                    .background_colour_erase = true,
                    .insert_characters = false,
                    .delete_characters = false,
                    .true_colour = true});
  text_screen screen;
  screen.cells.fill(cell{' ', green_on_blue});
  screen.changes.push_back({screen_change::kind::clear, green_on_blue});
  screen.at(1, 1) = {'b', 0x86};  // blinking brown on black
  const std::string bytes = painter.frame(screen);
  EXPECT_NE(bytes.find("\x1b[0;38;2;85;255;85;48;2;0;0;170m"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\x1b[0;38;2;170;85;0;48;2;0;0;0;5mb"), std::string::npos) << bytes;
}

TEST(renderer_notice, a_small_terminal_gets_a_centred_notice) {
  renderer painter;
  const std::string bytes = painter.notice(too_small_notice({60, 20}, "terminal"));
  EXPECT_EQ(bytes.find("\x1b[0m"), 0u);
  EXPECT_NE(bytes.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[10;13HTarvik needs a terminal of 80 x 24;"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[11;21Hthis one is 60 x 20."), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[12;10HMake it larger, or press Ctrl-C to leave."), std::string::npos);
}

}  // namespace
}  // namespace tarvik
