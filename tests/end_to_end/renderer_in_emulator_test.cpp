// The renderer's frames drawn by a terminal emulator reproduce the cell
// screen: glyphs, colours, blink and cursor, frame after random frame, for
// every set of terminal capabilities. Without background colour erase no
// cell may be left as the terminal erased it (it would show the terminal's
// own colours); with 24-bit colour every colour is the PC's exact one.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "end_to_end/emulator.h"
#include "support/platform/cp437.h"
#include "support/platform/presenter.h"
#include "support/platform/terminal/renderer.h"

namespace tarvik {
namespace {

using testing::emulator;

// The palette index a terminal shows for a PC colour: ANSI orders red before
// blue, and colours 8 to 15 are the bright ones.
using testing::palette::ansi_index;
using testing::palette::vga_rgb;

std::string glyph(std::uint8_t code) { return testing::utf8_of(cp437_to_unicode(code)); }

// Every set of capabilities the renderer can be given (cursor addressing
// is the display's concern, not the renderer's).
std::vector<terminal_capabilities> every_capability_set() {
  std::vector<terminal_capabilities> sets;
  for (int bits = 0; bits < 16; ++bits) {
    sets.push_back({true, (bits & 1) == 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0});
  }
  return sets;
}

std::string describe(const terminal_capabilities& c) {
  return std::string("bce ") + (c.background_colour_erase ? "yes" : "no") + ", ich " +
         (c.insert_characters ? "yes" : "no") + ", dch " + (c.delete_characters ? "yes" : "no") +
         ", 24-bit " + (c.true_colour ? "yes" : "no");
}

// Every cell as the emulator shows it; the first difference is reported
// with its place.
void expect_cells_shown(const emulator& terminal, const text_screen& screen,
                        const terminal_capabilities& capabilities, int rows = screen_rows) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const cell& wanted = screen.at(row, column);
      const std::string where = "row " + std::to_string(row) + " column " + std::to_string(column);
      ASSERT_EQ(terminal.text(row, column), glyph(wanted.character)) << where;
      if (!capabilities.background_colour_erase) {
        ASSERT_FALSE(terminal.erased(row, column)) << where << " left as the terminal erased it";
      }
      const int background = (wanted.attribute >> 4) & 7, foreground = wanted.attribute & 15;
      if (capabilities.true_colour) {
        ASSERT_EQ(terminal.background_rgb(row, column), vga_rgb[background]) << where;
      } else {
        ASSERT_EQ(terminal.background(row, column), ansi_index(background)) << where;
      }
      // A blank shows no foreground and no blink.
      if (wanted.character != ' ' && wanted.character != 0) {
        if (capabilities.true_colour) {
          ASSERT_EQ(terminal.foreground_rgb(row, column), vga_rgb[foreground]) << where;
        } else {
          ASSERT_EQ(terminal.foreground(row, column), ansi_index(foreground)) << where;
        }
        ASSERT_EQ(terminal.blink(row, column), (wanted.attribute & 0x80) != 0) << where;
      }
    }
  }
}

// Every cell and the cursor.
void expect_shown(const emulator& terminal, const text_screen& screen,
                  const terminal_capabilities& capabilities = {}, int rows = screen_rows) {
  expect_cells_shown(terminal, screen, capabilities, rows);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(terminal.cursor_visible(), screen.cursor != cursor_shape::hidden);
  if (screen.cursor == cursor_shape::hidden) return;
  ASSERT_EQ(terminal.cursor_row(), screen.cursor_row);
  ASSERT_EQ(terminal.cursor_column(), std::min(screen.cursor_column, screen_columns));
  ASSERT_EQ(terminal.cursor_shape(), screen.cursor == cursor_shape::underline
                                         ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                         : VTERM_PROP_CURSORSHAPE_BLOCK);
  ASSERT_FALSE(terminal.cursor_blinks());
}

// What the console does to the screen, at random, with its change log.
class random_console {
 public:
  explicit random_console(text_screen& screen) : screen_(screen) {}

  void change(std::mt19937& random) {
    auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    // Mostly a few attributes, as programs use; now and then any byte.
    const std::uint8_t attribute = pick(0, 3) == 0 ? static_cast<std::uint8_t>(pick(0, 255))
                                                   : palette_[pick(0, 3)];
    switch (pick(0, 11)) {
      case 0:
        screen_.cells.fill(cell{' ', attribute});
        screen_.changes.push_back({screen_change::kind::clear, attribute});
        break;
      case 1:
      case 2:
        for (int n = pick(1, 3); n > 0; --n) {
          std::copy(screen_.cells.begin() + screen_columns,
                    screen_.cells.begin() + scroll_rows * screen_columns, screen_.cells.begin());
          for (int column = 1; column <= screen_columns; ++column) {
            screen_.at(scroll_rows, column) = {' ', attribute};
          }
          screen_.changes.push_back({screen_change::kind::scroll_up, attribute});
        }
        break;
      case 3:
      case 4:
      case 5: {  // a printed run, wrapping at the row's end
        int row = pick(1, screen_rows), column = pick(1, screen_columns);
        for (int n = pick(1, 100); n > 0; --n) {
          screen_.at(row, column) = {static_cast<std::uint8_t>(pick(0, 255)), attribute};
          if (++column > screen_columns) {
            column = 1;
            row = row % screen_rows + 1;
          }
        }
        break;
      }
      case 6:
        screen_.at(pick(1, screen_rows), pick(1, screen_columns)) = {
            static_cast<std::uint8_t>(pick(0, 255)), static_cast<std::uint8_t>(pick(0, 255))};
        break;
      case 7:
      case 8: {  // a line's tail moved by typing in insert mode or a deletion, wrapping
        const int first = (pick(1, screen_rows) - 1) * screen_columns + pick(0, screen_columns - 1);
        const int length = std::min(pick(1, 120), screen_rows * screen_columns - first);
        const int count = std::min(pick(1, 6), length);
        const auto begin = screen_.cells.begin() + first, end = begin + length;
        if (pick(0, 1) == 0) {
          std::copy_backward(begin, end - count, end);
          for (int n = 0; n < count; ++n)
            begin[n] = {static_cast<std::uint8_t>(pick(32, 255)), attribute};
        } else {
          std::copy(begin + count, end, begin);
          std::fill(end - count, end, cell{' ', attribute});
        }
        break;
      }
      default: {
        static constexpr cursor_shape shapes[] = {cursor_shape::hidden, cursor_shape::underline,
                                                  cursor_shape::half_block};
        screen_.cursor = shapes[pick(0, 2)];
        screen_.cursor_row = pick(1, scroll_rows);
        screen_.cursor_column = pick(1, screen_columns + 1);
      }
    }
  }

 private:
  text_screen& screen_;
  const std::uint8_t palette_[4] = {0x07, 0x0E, 0x1A, 0x94};
};

TEST(renderer_in_emulator, random_frames_reproduce_the_screen) {
  for (const terminal_capabilities& capabilities : every_capability_set()) {
    SCOPED_TRACE(describe(capabilities));
    emulator terminal;
    terminal.feed("junk left by an earlier program\x1b[7m reversed\x1b[5;5H");
    text_screen screen;
    renderer painter(capabilities);
    random_console console(screen);
    std::mt19937 random(2024);
    for (int frame = 0; frame < 400; ++frame) {
      const int changes = std::uniform_int_distribution(0, 6)(random);
      for (int n = 0; n < changes; ++n) console.change(random);
      if (frame % 97 == 50) painter.invalidate();  // as after a resize
      terminal.feed(painter.frame(screen));
      screen.changes.clear();
      SCOPED_TRACE("frame " + std::to_string(frame));
      expect_shown(terminal, screen, capabilities);
      if (::testing::Test::HasFatalFailure()) return;
    }
    console.change(random);
    terminal.feed(painter.finish(screen));
    expect_cells_shown(terminal, screen, capabilities);
    EXPECT_TRUE(terminal.cursor_visible());
    EXPECT_FALSE(terminal.used_alternate_screen());
  }
}

// A terminal of another size than 80 x 25: one of 24 rows shows rows 1 to
// 24 and never row 25; a larger one keeps its own cells beyond the top-left
// 80 x 25 through every clear and scroll.
TEST(renderer_in_emulator, another_size_shows_the_program_cells_alone) {
  struct size_case {
    int columns, rows;
  };
  const size_case sizes[] = {{80, 24}, {100, 30}, {80, 30}, {81, 25}, {100, 24}};
  const terminal_capabilities sets[] = {{},
                                        {.cursor_addressing = true,
                                         .background_colour_erase = false,
                                         .insert_characters = true,
                                         .delete_characters = true,
                                         .true_colour = false},
                                        {.cursor_addressing = true,
                                         .background_colour_erase = true,
                                         .insert_characters = true,
                                         .delete_characters = true,
                                         .true_colour = true}};
  for (const size_case& size : sizes) {
    for (const terminal_capabilities& capabilities : sets) {
      SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows) + ", " +
                   describe(capabilities));
      emulator terminal(size.rows, size.columns);
      // The terminal's own cells: every one a '#' in magenta.
      terminal.feed("\x1b[35m");
      for (int row = 1; row <= size.rows; ++row) {
        terminal.feed("\x1b[" + std::to_string(row) + "H" +
                      std::string(static_cast<std::size_t>(size.columns), '#'));
      }
      terminal.feed("\x1b[0m");
      const int shown = std::min(size.rows, screen_rows);
      text_screen screen;
      renderer painter(capabilities);
      painter.fit_to(screen_area_in(window_size{size.columns, size.rows}));
      random_console console(screen);
      std::mt19937 random(7);
      for (int frame = 0; frame < 150; ++frame) {
        for (int n = std::uniform_int_distribution(0, 6)(random); n > 0; --n)
          console.change(random);
        terminal.feed(painter.frame(screen));
        screen.changes.clear();
        SCOPED_TRACE("frame " + std::to_string(frame));
        expect_shown(terminal, screen, capabilities, shown);
        if (::testing::Test::HasFatalFailure()) return;
        for (int row = 1; row <= size.rows; ++row) {
          for (int column = row > screen_rows ? 1 : screen_columns + 1; column <= size.columns;
               ++column) {
            ASSERT_EQ(terminal.text(row, column), "#") << "row " << row << " column " << column;
            ASSERT_EQ(terminal.foreground(row, column), 5) << "row " << row << " column " << column;
          }
        }
      }
    }
  }
}

// The screen full of text, then the generator's commonest frame: a line end
// on row 24 and a new line typed.
TEST(renderer_in_emulator, a_scroll_is_sent_as_a_scroll) {
  emulator terminal;
  text_screen screen;
  renderer painter;
  for (int row = 1; row <= scroll_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      screen.at(row, column) = {static_cast<std::uint8_t>('A' + (row + column) % 26), 0x1A};
    }
  }
  for (int column = 1; column <= screen_columns; ++column) screen.at(25, column) = {' ', 0x1A};
  screen.cursor = cursor_shape::underline;
  screen.cursor_row = 24;
  screen.cursor_column = 1;
  terminal.feed(painter.frame(screen));

  std::copy(screen.cells.begin() + screen_columns,
            screen.cells.begin() + scroll_rows * screen_columns, screen.cells.begin());
  const std::string typed = "prnt";
  for (int column = 1; column <= screen_columns; ++column) {
    const std::size_t i = static_cast<std::size_t>(column - 1);
    screen.at(24, column) = {static_cast<std::uint8_t>(i < typed.size() ? typed[i] : ' '), 0x1A};
  }
  screen.changes.push_back({screen_change::kind::scroll_up, 0x1A});
  screen.cursor_column = 5;
  const std::string bytes = painter.frame(screen);
  terminal.feed(bytes);
  screen.changes.clear();
  expect_shown(terminal, screen);
  EXPECT_LT(bytes.size(), 120 + typed.size());
}

// Both programs start on a cleared screen: one erase, then only the text.
TEST(renderer_in_emulator, a_clear_is_sent_as_an_erase) {
  emulator terminal;
  text_screen screen;
  renderer painter;
  terminal.feed(painter.frame(screen));
  screen.cells.fill(cell{' ', 0x1A});
  screen.changes.push_back({screen_change::kind::clear, 0x07});
  screen.changes.push_back({screen_change::kind::clear, 0x1A});
  const std::string banner = "Tarvik_1 compiler version 0.72";
  for (std::size_t i = 0; i < banner.size(); ++i) {
    screen.at(1, static_cast<int>(i) + 1) = {static_cast<std::uint8_t>(banner[i]), 0x1E};
  }
  const std::string bytes = painter.frame(screen);
  terminal.feed(bytes);
  screen.changes.clear();
  expect_shown(terminal, screen);
  EXPECT_LT(bytes.size(), 40 + banner.size());
}

}  // namespace
}  // namespace tarvik
