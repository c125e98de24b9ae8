// The generator's blue screen inside GNU screen and tmux, as they keep it and
// show it: keys go in through the multiplexer's own commands (screen's stuff,
// tmux's send-keys), the text comes back through its own dump (hardcopy,
// capture-pane), and every cell's colour through what it draws on the
// terminal its client runs in.
//
// GNU screen has no background colour erase: it erases to the default
// background, so a renderer that erases instead of writing blanks in the
// colour leaves the cleared screen mostly black, and fails here.
#include "terminals/multiplexer.h"

#include <gtest/gtest.h>

#include <regex>

#include "end_to_end/harness.h"
#include "fakes/script_file.h"

namespace tarvik {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// One character per cell: '.' blue, 'd' the terminal's default, else the
// palette index in hex.
std::string background_map(const emulator& screen) {
  std::string map;
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      const int background = screen.background(row, column);
      map += background == palette::blue ? '.'
             : background < 0            ? 'd'
                                         : "0123456789abcdef"[background & 15];
    }
    map += '\n';
  }
  return map;
}

int cells_not_blue(const emulator& screen) {
  int count = 0;
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= screen.columns(); ++column) {
      count += screen.background(row, column) != palette::blue;
    }
  }
  return count;
}

bool cursor_at(const emulator& screen, int row, int column) {
  return screen.cursor_row() == row && screen.cursor_column() == column;
}

struct multiplexer_case {
  const char* name;
  const char* program;  // what must be installed
  // The outer terminal's COLORTERM=truecolor, come in from outside: GNU
  // screen drops 24-bit colours, so it must not be believed there.
  bool outer_truecolor;
  std::unique_ptr<multiplexer> (*start)(const fs::path& folder, const fs::path& window_program);
};

const multiplexer_case cases[] = {
    // No background colour erase: blanks must be written in the colour.
    {"gnu_screen", "screen", true,
     [](const fs::path& folder, const fs::path& program) {
       return gnu_screen(folder, program, false);
     }},
    {"gnu_screen_with_background_erase", "screen", true,
     [](const fs::path& folder, const fs::path& program) {
       return gnu_screen(folder, program, true);
     }},
    {"tmux", "tmux", false,
     [](const fs::path& folder, const fs::path& program) { return tmux(folder, program); }},
};

// Test names say the case; GTest need not print its bytes.
void PrintTo(const multiplexer_case& c, std::ostream* out) { *out << c.name; }

class in_a_multiplexer : public ::testing::TestWithParam<multiplexer_case> {
 protected:
  void SetUp() override {
    if (run_command(std::string("command -v ") + GetParam().program).status != 0) {
      GTEST_SKIP() << GetParam().program << " is not installed";
    }
  }
  // The multiplexer's client in a terminal of `rows` rows that answers its
  // queries as `answers` says (at once, late, or never: nullopt), the
  // window running `before` (a shell command) and then the generator.
  void start(int rows = 25, const std::string& before = "",
             std::optional<std::chrono::milliseconds> answers = 0ms) {
    const std::string colorterm = GetParam().outer_truecolor ? "COLORTERM=truecolor " : "";
    write_text_file(folder.path() / "run-tarvgen",
                    "#!/bin/sh\n" + before + "\n" + colorterm + shell_quoted(TARVGEN_PATH) +
                        "\necho $? > status\n",
                    true);
    host = GetParam().start(folder.path(), folder.path() / "run-tarvgen");
    session.emplace(host->client_script(), folder.path(), rows, 80);
    session->answer_queries_after(answers);
  }
  void TearDown() override {
    if (host) host->stop();
  }

  void enter(std::string_view text) {
    ASSERT_EQ(host->type(text).status, 0);
    ASSERT_EQ(host->press_enter().status, 0);
  }
  const emulator& screen() const { return session->screen(); }
  void expect_shown_at_80_by_24(bool shrunk);
  void expect_typed_ahead_keys_counted(std::optional<std::chrono::milliseconds> answers);

  temp_folder folder;
  std::unique_ptr<multiplexer> host;
  std::optional<terminal_session> session;
};

TEST_P(in_a_multiplexer, the_cleared_screen_is_blue_in_every_cell) {
  start();
  ASSERT_TRUE(session->wait_for_text(4, "File name?", 15s)) << session->output();
  enter("OUT.BAS");
  ASSERT_TRUE(session->wait_until([](const emulator& s) {
    return cursor_at(s, 1, 1) && s.row_text(4).find("File name?") == std::string::npos;
  })) << background_map(screen());
  enter("cls");
  ASSERT_TRUE(session->wait_until([](const emulator& s) {
    return cursor_at(s, 2, 1) && s.row_text(1).substr(0, 4) == "cls ";
  })) << background_map(screen());
  ASSERT_TRUE(session->settle(300ms));

  EXPECT_EQ(cells_not_blue(screen()), 0) << "of the 80 x 25 cells; backgrounds ('.' blue, 'd' "
                                            "the terminal's default):\n"
                                         << background_map(screen());

  // The multiplexer's own record of the window: the command, then blank rows.
  const auto rows = host->text_rows();
  ASSERT_TRUE(rows) << "no dump of the window";
  ASSERT_GE(rows->size(), 25u);
  EXPECT_EQ((*rows)[0], "cls");
  for (std::size_t row = 1; row < 25; ++row) EXPECT_EQ((*rows)[row], "") << "row " << row + 1;
  if (const auto coloured = host->coloured_rows()) {
    ASSERT_FALSE(coloured->empty());
    // The written cells in the loop's colours: a blue background set before "cls".
    EXPECT_TRUE(
        std::regex_search((*coloured)[0], std::regex("\x1b\\[([0-9;]*;)?44m(\x1b\\[[0-9;]*m)*cls")))
        << (*coloured)[0];
  }

  enter("system");
  const auto end = session->wait_exit(15s);
  ASSERT_TRUE(end) << "the multiplexer still runs after \"system\"";
  EXPECT_EQ(folder.read("status"), "0\n");
  const std::string file = folder.read("OUT.BAS");
  EXPECT_TRUE(std::regex_match(
      file, std::regex("'Tarvik_1 compiler version 0\\.72\r\n'I\\.D\\.# [0-9.E+]+ \r\ncls\r\n")))
      << file;
}

bool shows_anywhere(const emulator& screen, std::string_view text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// A detached GNU screen and most terminal windows are 80 x 24: the program
// shows rows 1 to 24 there, started so or shrunk to it, without a notice.
void in_a_multiplexer::expect_shown_at_80_by_24(bool shrunk) {
  start(shrunk ? 25 : 24);
  ASSERT_TRUE(session->wait_for_text(4, "File name?", 15s)) << session->output();
  if (shrunk) session->resize(24, 80);
  enter("OUT.BAS");
  ASSERT_TRUE(session->wait_until([](const emulator& s) { return cursor_at(s, 1, 1); }));
  enter("cls");
  enter("prnt");
  enter("at 80 x 24");
  ASSERT_TRUE(session->wait_until([](const emulator& s) {
    return cursor_at(s, 4, 1) && s.row_text(3).substr(0, 12) == "? at 80 x 24";
  })) << session->screen().row_text(1)
      << "|" << session->screen().row_text(3);
  ASSERT_TRUE(session->settle(300ms));
  const auto rows = host->text_rows();
  ASSERT_TRUE(rows) << "no dump of the window";
  ASSERT_GE(rows->size(), 3u);
  EXPECT_EQ((*rows)[0], "cls");
  for (const std::string& row : *rows) EXPECT_EQ(row.find("needs a"), std::string::npos) << row;
  EXPECT_EQ(screen().background(24, 80), palette::blue);
  enter("system");
  ASSERT_TRUE(session->wait_exit(15s)) << "the multiplexer still runs after \"system\"";
  EXPECT_EQ(folder.read("status"), "0\n");
  const std::string file = folder.read("OUT.BAS");
  EXPECT_NE(file.find("\r\ncls\r\nprint \"at 80 x 24\"\r\n"), std::string::npos) << file;
}

TEST_P(in_a_multiplexer, eighty_by_twenty_four_is_enough) { expect_shown_at_80_by_24(false); }
TEST_P(in_a_multiplexer, shrunk_to_eighty_by_twenty_four_it_goes_on) {
  expect_shown_at_80_by_24(true);
}

// Below 80 x 24 the notice says how to go on, and Ctrl-C typed into the
// window ends the program at once (no key wait), the file whole, status 0.
TEST_P(in_a_multiplexer, below_eighty_by_twenty_four_ctrl_c_leaves) {
  start();
  ASSERT_TRUE(session->wait_for_text(4, "File name?", 15s)) << session->output();
  enter("OUT.BAS");
  ASSERT_TRUE(session->wait_until([](const emulator& s) { return cursor_at(s, 1, 1); }));
  enter("cls");
  enter("prnt");
  ASSERT_EQ(host->type("half").status, 0);
  ASSERT_TRUE(session->wait_until([](const emulator& s) { return cursor_at(s, 3, 7); }));
  session->resize(20, 80);
  ASSERT_TRUE(session->wait_until([](const emulator& s) {
    return shows_anywhere(s, "Make it larger, or press Ctrl-C to leave.");
  })) << session->screen().row_text(10);
  EXPECT_TRUE(shows_anywhere(screen(), "needs a terminal of 80 x 24;"));
  enter(" more");
  ASSERT_EQ(host->press_ctrl_c().status, 0);
  ASSERT_TRUE(session->wait_exit(15s)) << "the multiplexer still runs after Ctrl-C";
  EXPECT_EQ(folder.read("status"), "0\n");
  EXPECT_FALSE(shows_anywhere(screen(), "Hit any key"));
  const std::string file = folder.read("OUT.BAS");
  EXPECT_TRUE(std::regex_match(
      file, std::regex("'Tarvik_1 compiler version 0\\.72\r\n'I\\.D\\.# [0-9.E+]+ \r\ncls\r\n")))
      << file;
}

// The terminal the multiplexer's client runs in answers its queries late
// or never (an expect script, an editor's terminal window): the program in
// the window asks the multiplexer and goes on; keys typed in the window
// while the shell still ran before it count, their Enter too.
void in_a_multiplexer::expect_typed_ahead_keys_counted(
    std::optional<std::chrono::milliseconds> answers) {
  // The window's shell waits until the keys are typed into it.
  start(25, "while [ ! -e typed ]; do sleep 0.05; done", answers);
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (host->type("").status != 0 && std::chrono::steady_clock::now() < deadline) {
    session->settle(50ms);
  }
  enter("ahead.bas");
  enter("prnt");
  write_text_file(folder.path() / "typed", "");
  ASSERT_TRUE(session->wait_until(
      [](const emulator& s) {
        return s.row_text(1).rfind("prnt", 0) == 0 && s.row_text(2).rfind("? ", 0) == 0 &&
               cursor_at(s, 2, 3);
      },
      15s))
      << session->screen().row_text(1) << "|" << session->screen().row_text(4);
  enter("ok");
  enter("system");
  ASSERT_TRUE(session->wait_exit(15s)) << "the multiplexer still runs after \"system\"";
  EXPECT_EQ(folder.read("status"), "0\n");
  const std::string file = folder.read("AHEAD.BAS");
  EXPECT_NE(file.find("\r\nprint \"ok\"\r\n"), std::string::npos) << file;
}

TEST_P(in_a_multiplexer, typed_ahead_keys_count_where_the_terminal_never_answers) {
  expect_typed_ahead_keys_counted(std::nullopt);
}
TEST_P(in_a_multiplexer, typed_ahead_keys_count_where_the_terminal_answers_late) {
  expect_typed_ahead_keys_counted(150ms);
}

INSTANTIATE_TEST_SUITE_P(terminals, in_a_multiplexer, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvik
