// The generator on terminals of other sizes than 80 x 25: a larger one
// keeps its own cells beyond the program's top-left 80 x 25 through the
// clears and scrolls of a whole session.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvik
