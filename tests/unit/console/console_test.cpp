// The screen operations: fitting, wrapping, scrolling, colours, row 25.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fakes/fixed_clock.h"
#include "fakes/memory_display.h"
#include "fakes/scripted_keyboard.h"
#include "fakes/test_run.h"
#include "support/console/console.h"

namespace tarvik {
namespace {

using testing::attribute_at;
using testing::padded;
using testing::row_text;

class console_test : public ::testing::Test {
 protected:
  void SetUp() override { clear_screen(); }
  const text_screen& screen() { return the_console().screen; }
  std::string row(int r) { return row_text(screen(), r); }

  testing::memory_display screen_out;
  testing::scripted_keyboard keys;
  testing::fixed_clock clock;
  testing::test_run run{testing::console_devices(screen_out, keys, clock)};
};

TEST_F(console_test, eighty_characters_and_a_line_end_take_one_row) {
  print_text(std::string(80, 'x'), line_end::yes);
  print_text("next", line_end::yes);
  EXPECT_EQ(row(1), std::string(80, 'x'));
  EXPECT_EQ(row(2), padded("next"));
  EXPECT_EQ(screen_out.plain, std::string(80, 'x') + "\nnext\n");
}

TEST_F(console_test, text_of_eighty_characters_leaves_column_81_on_the_same_row) {
  write_text(std::string(80, 'x'));
  EXPECT_EQ(output_position().row, 1);
  EXPECT_EQ(output_position().column, 81);
}

TEST_F(console_test, number_after_line_label_stays_on_the_row) {
  print_text("                                 Line ", line_end::no);
  print_number(1, line_end::yes);
  EXPECT_EQ(row(1), padded("                                 Line  1 "));
  EXPECT_EQ(output_position().row, 2);
}

TEST_F(console_test, fitting_moves_a_text_that_does_not_fit_the_rest_of_the_row) {
  struct fit_case {
    int length;
    int expected_row;
    int expected_column;
  };
  for (fit_case c : {fit_case{10, 2, 11}, fit_case{6, 1, 81}, fit_case{7, 2, 8}}) {
    SCOPED_TRACE(c.length);
    clear_screen();
    screen_out.plain.clear();
    set_output_position(1, 75);
    print_text(std::string(c.length, 'y'), line_end::no);
    EXPECT_EQ(output_position().row, c.expected_row);
    EXPECT_EQ(output_position().column, c.expected_column);
    // The fitting rule's early line end is no line end of the program's.
    EXPECT_EQ(screen_out.plain, std::string(c.length, 'y'));
  }
}

TEST_F(console_test, long_text_from_column_one_wraps_without_moving) {
  print_text(std::string(100, 'z'), line_end::no);
  EXPECT_EQ(row(1), std::string(80, 'z'));
  EXPECT_EQ(row(2), padded(std::string(20, 'z')));
}

TEST_F(console_test, empty_text_with_line_end_gives_an_empty_row) {
  print_text("a", line_end::yes);
  print_text("", line_end::yes);
  print_text("b", line_end::yes);
  EXPECT_EQ(row(2), padded(""));
  EXPECT_EQ(row(3), padded("b"));
}

TEST_F(console_test, line_end_on_row_24_scrolls_the_window_and_keeps_row_25) {
  set_colours(10, 1);
  clear_screen();
  for (int i = 1; i <= 24; ++i) print_text("line " + std::to_string(i), line_end::yes);
  EXPECT_EQ(row(1), padded("line 2"));
  EXPECT_EQ(row(23), padded("line 24"));
  EXPECT_EQ(row(24), padded(""));
  EXPECT_EQ(attribute_at(screen(), 24, 1), 0x1A);
  EXPECT_EQ(row(25), padded(""));
  EXPECT_EQ(output_position().row, 24);
  ASSERT_FALSE(screen_out.changes_seen.empty() && the_console().screen.changes.empty());
}

TEST_F(console_test, colours_give_their_attribute_bytes) {
  struct colour_case {
    int foreground;
    int background;  // -1: keep
    int attribute;
  };
  set_colours(7, 0);
  for (colour_case c :
       {colour_case{14, -1, 0x0E}, colour_case{10, 1, 0x1A}, colour_case{20, -1, 0x94},
        colour_case{12, -1, 0x1C}, colour_case{13, -1, 0x1D}, colour_case{7, 9, 0x17}}) {
    SCOPED_TRACE(c.foreground);
    if (c.background < 0) {
      set_colours(c.foreground);
    } else {
      set_colours(c.foreground, c.background);
    }
    EXPECT_EQ(the_console().text_attribute, c.attribute);
  }
}

TEST_F(console_test, clear_paints_every_row_in_the_current_colours) {
  set_colours(10, 1);
  print_text("old", line_end::yes);
  clear_screen();
  for (int r : {1, 24, 25}) {
    EXPECT_EQ(row(r), padded(""));
    EXPECT_EQ(attribute_at(screen(), r, 80), 0x1A);
  }
  EXPECT_EQ(output_position().row, 1);
  EXPECT_EQ(output_position().column, 1);
}

TEST_F(console_test, text_keeps_the_colours_it_was_written_in) {
  set_colours(10, 1);
  write_text("a");
  set_colours(20);
  write_text("b");
  select_text_screen(0);
  EXPECT_EQ(attribute_at(screen(), 1, 1), 0x1A);
  EXPECT_EQ(attribute_at(screen(), 1, 2), 0x94);
  EXPECT_EQ(row(1), padded("ab"));
}

TEST_F(console_test, play_notes_sounds_and_pauses_about_half_a_second) {
  play_notes("d");
  EXPECT_EQ(screen_out.bells, 1);
  EXPECT_EQ(clock.paused_milliseconds, 513);
}

TEST_F(console_test, function_key_row_appears_on_row_25_and_survives_a_clear) {
  toggle_function_key_labels();
  EXPECT_EQ(screen().at(25, 1).character, '1');
  EXPECT_EQ(screen().at(25, 73).character, '1');
  EXPECT_EQ(screen().at(25, 74).character, '0');
  clear_screen();
  EXPECT_EQ(screen().at(25, 9).character, '2');
  toggle_function_key_labels();
  EXPECT_EQ(row(25), padded(""));
}

// A plain-text output looks at no cell, so the console keeps only the
// output position there: it must stand where a shown screen puts it, after
// wraps, the fitting rule, line ends past row 24 and a placed cursor.
class cells_unseen : public testing::memory_display {
 public:
  bool shows_cells() const override { return false; }
};

TEST(console_without_cells, the_output_position_moves_as_on_a_shown_screen) {
  auto walk = [](display& screen_out) {
    testing::scripted_keyboard keys;
    testing::fixed_clock clock;
    testing::test_run run{testing::console_devices(screen_out, keys, clock)};
    std::vector<std::pair<int, int>> positions;
    auto note = [&] { positions.emplace_back(output_position().row, output_position().column); };
    clear_screen();
    for (int length : {0, 1, 79, 80, 81, 159, 160, 161, 400}) {
      write_text(std::string(static_cast<std::size_t>(length), 'x'));
      note();
      print_text(std::string(static_cast<std::size_t>(length % 83), 'y'),
                 length % 2 == 0 ? line_end::yes : line_end::no);
      note();
    }
    for (int i = 0; i < 30; ++i) {
      print_text("line", line_end::yes);
      note();
    }
    set_output_position(24, 78);
    write_cells("abcdef");
    note();
    end_echoed_line();
    note();
    print_number(-1.5F, line_end::no);
    note();
    clear_screen();
    note();
    return positions;
  };
  testing::memory_display shown;
  cells_unseen unseen;
  const auto expected = walk(shown);
  EXPECT_EQ(walk(unseen), expected);
  EXPECT_EQ(unseen.plain, shown.plain);
  EXPECT_EQ(expected.back(), std::make_pair(1, 1));
}

}  // namespace
}  // namespace tarvik
