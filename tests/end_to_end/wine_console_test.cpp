// The Windows build's console under Wine in a pseudo-terminal: Wine's own
// console draws the cells that WriteConsoleOutputW wrote and turns the
// terminal's keys into console key events. Run by `make windows-test`.
#include <gtest/gtest.h>

#include <fstream>

#include "end_to_end/harness.h"

namespace tarvik::testing {
namespace {

std::string trimmed(const emulator& screen, int row) {
  std::string text = screen.row_text(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(wine_console, the_generator_starts_edits_with_modified_keys_and_writes_its_file) {
  temp_folder folder;
  terminal_session session(TARVGEN_WINE_PATH, folder.path());
  ASSERT_TRUE(session.wait_for_text(4, "File name?", 30s)) << session.output();
  // The start-up lines in their colours, not the console's light grey.
  EXPECT_EQ(session.screen().foreground(1, 1), palette::yellow);
  session.type("OUT.BAS");
  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_until([](const emulator& s) {
    return s.cursor_row() == 1 && s.cursor_column() == 1;
  })) << session.output();
  // "ls" typed, Ctrl-Left back to the word's start, Ins and a character
  // inserted before it: modifiers come through as the PC's keys.
  session.type("ls");
  session.press(VTERM_KEY_LEFT, VTERM_MOD_CTRL);
  session.press(VTERM_KEY_INS);
  session.type("c");
  ASSERT_TRUE(session.wait_until([](const emulator& s) {
    return s.row_text(1).rfind("cls", 0) == 0;
  })) << trimmed(session.screen(), 1);
  // The cursor after the inserted character, where SetConsoleCursorPosition put it.
  EXPECT_TRUE(session.wait_until([](const emulator& s) {
    return s.cursor_row() == 1 && s.cursor_column() == 2;
  })) << session.screen().cursor_row()
      << "," << session.screen().cursor_column();
  session.press(VTERM_KEY_END);
  session.press(VTERM_KEY_ENTER);
  session.type("system");
  session.press(VTERM_KEY_ENTER);
  auto end = session.wait_exit(30s);
  ASSERT_TRUE(end) << session.output();
  EXPECT_EQ(end->status, 0);
  const std::string file = read_file_bytes(folder.path() / "OUT.BAS").value_or("");
  EXPECT_NE(file.find("\r\ncls\r\n"), std::string::npos) << file;
}

TEST(wine_console, the_librarian_records_a_library) {
  temp_folder folder;
  { std::ofstream(folder.path() / "tvk.txt", std::ios::binary) << "Z:*.TVK\r\n"; }
  terminal_session session(TARVSHELF_WINE_PATH, folder.path());
  ASSERT_TRUE(session.wait_for_text(11, "2.Quit", 30s)) << session.output();
  session.type("1");
  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_until(
      [](const emulator& s) {
        for (int row = 1; row <= 25; ++row) {
          if (s.row_text(row).find("File name") != std::string::npos) return true;
        }
        return false;
      },
      20s))
      << session.output();
  session.type("lib.tvk");
  session.press(VTERM_KEY_ENTER);
  for (int i = 1; i <= 10; ++i) {
    session.settle(200ms, 5s);
    session.type("entry " + std::to_string(i));
    session.press(VTERM_KEY_ENTER);
  }
  session.settle(300ms, 10s);
  session.type("2");
  session.press(VTERM_KEY_ENTER);
  auto end = session.wait_exit(30s);
  ASSERT_TRUE(end) << session.output();
  EXPECT_EQ(end->status, 0);
  std::string expected;
  for (int i = 1; i <= 10; ++i) expected += "entry " + std::to_string(i) + "\r\n";
  EXPECT_EQ(read_file_bytes(folder.path() / "LIB.TVK").value_or(""), expected);
}

bool shows_anywhere(const emulator& screen, std::string_view text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// A console window of 80 x 24 is enough: rows 1 to 24 show, no notice.
TEST(wine_console, eighty_by_twenty_four_is_enough) {
  temp_folder folder;
  terminal_session session(TARVGEN_WINE_PATH, folder.path(), 24, 80);
  ASSERT_TRUE(session.wait_for_text(4, "File name?", 30s)) << session.output();
  session.type("OUT.BAS");
  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_until([](const emulator& s) {
    return s.cursor_row() == 1 && s.cursor_column() == 1;
  })) << session.output();
  for (int n = 0; n < 13; ++n) {
    session.type("var");
    session.press(VTERM_KEY_ENTER);
    session.type("x = " + std::to_string(n));
    session.press(VTERM_KEY_ENTER);
  }
  ASSERT_TRUE(session.wait_for_text(23, "? x = 12", 30s)) << trimmed(session.screen(), 23);
  EXPECT_FALSE(shows_anywhere(session.screen(), "needs a window"));
  EXPECT_EQ(session.screen().background(24, 80), palette::blue);
  session.type("system");
  session.press(VTERM_KEY_ENTER);
  auto end = session.wait_exit(30s);
  ASSERT_TRUE(end) << session.output();
  EXPECT_EQ(end->status, 0);
}

// Below 80 x 24 the console window gets the notice, which says how to go
// on. (Wine's console in a terminal hands on no Ctrl-C, at a prompt either:
// the way out is the presenter's, tested with its unit tests.) A terminal
// that goes away ends the program while the keys are held.
TEST(wine_console, below_eighty_by_twenty_four_the_notice_says_how_to_go_on) {
  temp_folder folder;
  terminal_session session(TARVGEN_WINE_PATH, folder.path(), 20, 60);
  ASSERT_TRUE(session.wait_until(
      [](const emulator& s) {
        return shows_anywhere(s, "Make it larger, or press Ctrl-C to leave.");
      },
      30s))
      << session.output();
  EXPECT_TRUE(session.wait_for_text(10, "Tarvik needs a window of 80 x 24;"));
  EXPECT_TRUE(session.wait_for_text(11, "this one is 60 x 20."));
  session.type("OUT.BAS");
  session.press(VTERM_KEY_ENTER);
  session.settle(500ms, 5s);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a key acted on behind the notice";
  session.hang_up();
  EXPECT_TRUE(session.wait_exit(30s)) << "still running with its terminal gone";
}

}  // namespace
}  // namespace tarvik::testing
