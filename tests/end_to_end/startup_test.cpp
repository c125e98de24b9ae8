// tarvgen on a real terminal from its start to "system": the yellow banner
// on black, the file name asked for, the blue working screen, the header
// written, and the terminal as it was after the end.
#include <gtest/gtest.h>

#include <regex>

#include "end_to_end/harness.h"

namespace tarvik {
namespace {

using namespace testing;

using namespace palette;

bool whole_screen_blue_and_empty(const emulator& screen) {
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (screen.background(row, column) != blue || screen.text(row, column) != " ") return false;
    }
  }
  return true;
}

TEST(tarvgen_start_up, banner_then_file_name_then_the_blue_screen_then_system) {
  temp_folder folder;
  terminal_session session{TARVGEN_PATH, folder.path()};

  const std::string banner = "Tarvik_1 compiler version 0.72";
  ASSERT_TRUE(session.wait_for_text(1, banner)) << "the screen shows:\n" << session.output();
  ASSERT_TRUE(session.settle());
  const emulator& screen = session.screen();
  EXPECT_EQ(screen.row_text(1).substr(0, banner.size()), banner);
  for (int column = 1; column <= static_cast<int>(banner.size()); ++column) {
    ASSERT_EQ(screen.foreground(1, column), yellow) << "column " << column;
    ASSERT_EQ(screen.background(1, column), black) << "column " << column;
  }
  // Banner, second banner line, empty line, then the question; the cursor
  // waits right behind its question mark.
  EXPECT_EQ(screen.row_text(4).substr(0, 11), "File name? ");
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_row(), 4);
  EXPECT_EQ(screen.cursor_column(), 11);

  session.enter("OUT.BAS");
  ASSERT_TRUE(session.wait_until(whole_screen_blue_and_empty))
      << "row 1 shows: " << screen.row_text(1);
  ASSERT_TRUE(session.settle());
  EXPECT_TRUE(whole_screen_blue_and_empty(screen)) << "row 25 included";
  EXPECT_TRUE(screen.cursor_visible()) << "waiting for the first command";
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 1);

  const auto header = read_file_bytes(folder.path() / "OUT.BAS");
  ASSERT_TRUE(header);
  EXPECT_TRUE(std::regex_match(
      *header, std::regex("'Tarvik_1 compiler version 0\\.72\r\n'I\\.D\\.# [0-9.E+]+ \r\n")))
      << *header;

  session.enter("system");
  const auto end = session.wait_exit();
  ASSERT_TRUE(end) << "still running after \"system\"";
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->status, 0);
  EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
  // The last screen stays, with the cursor shown below the command.
  EXPECT_EQ(screen.row_text(1).substr(0, 7), "system ");
  EXPECT_EQ(screen.background(25, 80), blue);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_row(), 2);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_FALSE(screen.used_alternate_screen());
}

}  // namespace
}  // namespace tarvik
