// What the terminal showed before the program stays until the program clears
// the screen: an error before that is reported below the shell's last lines.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sys/stat.h>

#include "end_to_end/harness.h"
#include "fakes/script_file.h"

namespace tarvik {
namespace {

using namespace testing;

std::string trimmed(std::string text) {
  // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is
  // erased and "" comes back.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(before_first_clear, a_missing_tvk_txt_is_reported_below_what_the_terminal_showed) {
  temp_folder folder;
  const auto start = folder.path() / "start.sh";
  // The shell's exec replaces it with the program, so the status the session sees at the end is
  // the program's own. The folder holds nothing but this script, hence no tvk.txt.
  write_text_file(
      start, std::string("#!/bin/sh\necho one\necho two\nexec ") + TARVSHELF_PATH + "\n", true);
  terminal_session session{start, folder.path()};
  // Two echoed lines, a blank, the report on row 4 and another blank put the prompt on row 6.
  ASSERT_TRUE(session.wait_for_text(6, "Hit any key to return to system")) << session.output();
  const emulator& screen = session.screen();
  EXPECT_EQ(trimmed(screen.row_text(1)), "one");
  EXPECT_EQ(trimmed(screen.row_text(2)), "two");
  EXPECT_EQ(trimmed(screen.row_text(3)), "");
  EXPECT_TRUE(std::regex_match(
      trimmed(screen.row_text(4)),
      std::regex("File not found in module tarvshelf at address [0-9A-F]{4}:[0-9A-F]{4}")))
      << screen.row_text(4);
  EXPECT_EQ(trimmed(screen.row_text(5)), "");
  std::optional<exit_result> end;
  // A key may come too early to count, so one is typed every half second until the program ends,
  // at most 60 times.
  for (int tries = 0; tries < 60 && !end; ++tries) {
    session.type("x");
    end = session.wait_exit(std::chrono::milliseconds(500));
  }
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 255);
  EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
  EXPECT_EQ(trimmed(screen.row_text(1)), "one") << "nothing was wiped at the end either";
  // The prompt stood on row 6; a line end after it leaves the cursor on row 7.
  EXPECT_EQ(screen.cursor_row(), 7);
}

}  // namespace
}  // namespace tarvik
