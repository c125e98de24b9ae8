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
    const std::string colorterm = GetParam().outer_truecolor ? "COLORTERM=truecolor " : "";
    write_text_file(folder.path() / "run-tarvgen",
                    "#!/bin/sh\n" + colorterm + shell_quoted(TARVGEN_PATH) + "\necho $? > status\n", true);
    host = GetParam().start(folder.path(), folder.path() / "run-tarvgen");
    session.emplace(host->client_script(), folder.path());
  }
  void TearDown() override {
    if (host) host->stop();
  }

  void enter(std::string_view text) {
    ASSERT_EQ(host->type(text).status, 0);
    ASSERT_EQ(host->press_enter().status, 0);
  }
  const emulator& screen() const { return session->screen(); }

  temp_folder folder;
  std::unique_ptr<multiplexer> host;
  std::optional<terminal_session> session;
};

TEST_P(in_a_multiplexer, the_cleared_screen_is_blue_in_every_cell) {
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

INSTANTIATE_TEST_SUITE_P(terminals, in_a_multiplexer, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvik
