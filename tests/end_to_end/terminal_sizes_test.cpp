// The generator on terminals of other sizes than 80 x 25: a larger one
// keeps its own cells beyond the program's top-left 80 x 25 through the
// clears and scrolls of a whole session; 80 x 24 is enough (row 25 left
// out); below it the notice says how to go on, and the break keys there end
// the program at once.
#include <gtest/gtest.h>

#include <optional>

#include "end_to_end/harness.h"

namespace tarvik {
namespace {

using namespace testing;

TEST(terminal_sizes, a_larger_terminal_keeps_its_own_cells) {
  struct size_case {
    int columns, rows;
  };
  for (const size_case size : {size_case{100, 30}, size_case{80, 30}, size_case{100, 25}}) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    temp_folder folder;
    terminal_session session{TARVGEN_PATH, folder.path(), size.rows, size.columns};
    // What the shell showed before: every cell a '#'.
    for (int row = 1; row <= size.rows; ++row) {
      session.others_write("\x1b[" + std::to_string(row) + "H" +
                           std::string(static_cast<std::size_t>(size.columns), '#'));
    }
    ASSERT_TRUE(session.wait_for_text(4, "File name? "));
    session.enter("OUT.BAS");
    ASSERT_TRUE(session.wait_for_cursor(1, 1));
    // Enough commands to scroll the window.
    for (int n = 0; n < 14; ++n) {
      session.enter("var");
      session.enter("x = " + std::to_string(n));
    }
    ASSERT_TRUE(session.wait_for_text(23, "? x = 13"));
    ASSERT_TRUE(session.wait_for_cursor(24, 1));
    EXPECT_EQ(session.screen().background(12, 40), palette::blue);
    for (int row = 1; row <= size.rows; ++row) {
      const std::string text = session.screen().row_text(row);
      const std::size_t from = row > 25 ? 0 : 80;
      EXPECT_EQ(text.substr(from), std::string(text.size() - from, '#')) << "row " << row;
    }
    session.enter("system");
    const auto end = session.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
  }
}

bool shows_anywhere(const emulator& screen, std::string_view text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The default size of most terminal windows and of a detached GNU screen:
// the screen shows rows 1 to 24, scrolls within them, and row 25 (the key
// labels of Ctrl-T here) never pushes them up.
TEST(terminal_sizes, eighty_by_twenty_four_is_enough) {
  for (const bool resized_to_it : {false, true}) {
    SCOPED_TRACE(resized_to_it ? "resized from 80 x 25" : "started at 80 x 24");
    temp_folder folder;
    terminal_session session{TARVGEN_PATH, folder.path(), resized_to_it ? 25 : 24, 80};
    ASSERT_TRUE(session.wait_for_text(4, "File name? "));
    session.enter("OUT.BAS");
    ASSERT_TRUE(session.wait_for_cursor(1, 1));
    if (resized_to_it) session.resize(24, 80);
    session.press_character('t', VTERM_MOD_CTRL);
    for (int n = 0; n < 14; ++n) {
      session.enter("var");
      session.enter("x = " + std::to_string(n));
    }
    ASSERT_TRUE(session.wait_for_text(23, "? x = 13")) << session.screen().row_text(23);
    ASSERT_TRUE(session.wait_for_cursor(24, 1));
    EXPECT_FALSE(shows_anywhere(session.screen(), "needs a terminal"));
    EXPECT_EQ(session.screen().row_text(22).substr(0, 4), "var ");
    EXPECT_EQ(session.screen().row_text(24), std::string(80, ' '));
    EXPECT_EQ(session.screen().background(24, 80), palette::blue);
    session.enter("system");
    const auto end = session.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
    EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
    std::string expected;
    for (int n = 0; n < 14; ++n) expected += "x = " + std::to_string(n) + "\r\n";
    EXPECT_EQ(file_tail(folder), expected);
  }
}

struct way_out_case {
  const char* name;
  bool kitty;
  std::string bytes;
};

// Below 80 x 24 the notice says how to go on, and the break keys end the
// program as the break end does, at once (nothing could show its key wait):
// the keys typed meanwhile are never acted on, the file is whole, status 0,
// and the shell goes on on a row of its own below the notice. Also where the
// terminal is too small from the start.
TEST(terminal_sizes, below_eighty_by_twenty_four_the_break_keys_leave_at_once) {
  struct size_case {
    const char* name;
    int rows, columns;
    bool from_the_start;
  };
  const size_case sizes[] = {{"80 x 23", 23, 80, false},
                             {"79 x 24", 24, 79, false},
                             {"60 x 20 from the start", 20, 60, true}};
  const way_out_case keys[] = {
      {"Ctrl-C", false, "\x03"},
      {"Ctrl-C in the kitty protocol", true, "\x1b[99;5u"},
      {"Ctrl-Break in the kitty protocol", true, "\x1b[57362;5u"},
  };
  for (const size_case& size : sizes) {
    for (const way_out_case& k : keys) {
      SCOPED_TRACE(std::string(size.name) + ", " + k.name);
      temp_folder folder;
      const int rows = size.from_the_start ? size.rows : 25;
      const int columns = size.from_the_start ? size.columns : 80;
      terminal_session session{TARVGEN_PATH, folder.path(), rows, columns};
      if (k.kitty) session.act_as_kitty_terminal();
      const auto notice_shown = [](const emulator& screen) {
        return shows_anywhere(screen, "Make it larger, or press Ctrl-C to leave.");
      };
      if (!size.from_the_start) {
        ASSERT_TRUE(session.wait_for_text(4, "File name? "));
        session.enter("OUT.BAS");
        ASSERT_TRUE(session.wait_for_cursor(1, 1));
        session.enter("prnt");
        session.type("half");
        ASSERT_TRUE(session.wait_for_cursor(2, 7));
        session.resize(size.rows, size.columns);
      }
      ASSERT_TRUE(session.wait_until(notice_shown)) << session.screen().row_text(size.rows / 2);
      EXPECT_TRUE(shows_anywhere(session.screen(), "Tarvik needs a terminal of 80 x 24;"));
      // The protocol is on (its answer came) before its keys are typed.
      if (k.kitty) {
        ASSERT_TRUE(session.settle(100ms));
      }
      session.send_bytes(" more\r");
      session.send_bytes(k.bytes);
      const auto end = session.wait_exit();
      ASSERT_TRUE(end) << "still running after the break key";
      EXPECT_TRUE(end->exited);
      EXPECT_EQ(end->status, 0);
      EXPECT_FALSE(shows_anywhere(session.screen(), "Hit any key"));
      EXPECT_TRUE(notice_shown(session.screen())) << "the notice stays";
      const int last_notice_row = size.rows / 2 + 2;
      EXPECT_EQ(session.screen().cursor_row(), last_notice_row + 1);
      EXPECT_EQ(session.screen().cursor_column(), 1);
      EXPECT_EQ(session.take_unread_input(), "");
      EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
      if (size.from_the_start) {
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a file named by the keys held";
      } else {
        EXPECT_EQ(file_tail(folder), "") << "a held key acted on";
      }
      if (k.kitty) {
        EXPECT_NE(session.output().find("\x1b[<u"), std::string::npos) << "the protocol popped";
      }
    }
  }
}

}  // namespace
}  // namespace tarvik
