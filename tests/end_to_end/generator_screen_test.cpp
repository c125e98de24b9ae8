// tarvgen's command screen as a user sees it in a terminal: the rows of a
// "colour" command, the blinking red answer to an unlisted word with its tone
// and pause, "Redo from start", and the window scrolling with row 25 left
// blank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "end_to_end/harness.h"

namespace tarvik {
namespace {

using namespace testing;

using namespace palette;

std::string trimmed_row(const emulator& screen, int row) {
  std::string text = screen.row_text(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool cursor_waits_at(const emulator& screen, int row, int column) {
  return screen.cursor_visible() && screen.cursor_row() == row && screen.cursor_column() == column;
}

std::string screen_dump(const emulator& screen) {
  std::string out;
  for (int row = 1; row <= screen.rows(); ++row) out += trimmed_row(screen, row) + "|\n";
  return out + "cursor " + std::to_string(screen.cursor_row()) + "," +
         std::to_string(screen.cursor_column()) + "\n";
}

// What the output file holds below its two header lines.
std::string lines_after_header(const std::filesystem::path& file) {
  const std::string bytes = read_file_bytes(file).value_or("");
  const std::size_t first = bytes.find("\r\n");
  const std::size_t second = first == std::string::npos ? first : bytes.find("\r\n", first + 2);
  return second == std::string::npos ? "(no header) " + bytes : bytes.substr(second + 2);
}

class generator_screen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.wait_for_text(4, "File name? ")) << session.output();
    session.enter("OUT.BAS");
    ASSERT_TRUE(session.wait_for_cursor(1, 1)) << screen_dump(screen());
  }

  const emulator& screen() const { return session.screen(); }
  std::string file_lines() const { return lines_after_header(folder.path() / "OUT.BAS"); }

  temp_folder folder;
  terminal_session session{TARVGEN_PATH, folder.path()};
};

TEST_F(generator_screen, colour_takes_three_rows_and_writes_its_line) {
  session.enter("colour");
  ASSERT_TRUE(session.wait_for_cursor(2, 3)) << screen_dump(screen());
  session.enter("14");
  const std::string second_question = "Back ground colour (enter for none)?";
  ASSERT_TRUE(session.wait_for_cursor(3, static_cast<int>(second_question.size()) + 1))
      << screen_dump(screen());
  session.enter("1");
  ASSERT_TRUE(session.wait_for_cursor(4, 1)) << screen_dump(screen());

  const std::vector<std::string> rows = {"colour", "? 14", second_question + "1"};
  for (int row = 1; row <= 3; ++row) {
    const std::string& expected = rows[row - 1];
    EXPECT_EQ(trimmed_row(screen(), row), expected) << "row " << row;
    for (int column = 1; column <= static_cast<int>(expected.size()); ++column) {
      EXPECT_EQ(screen().foreground(row, column), light_green)
          << "row " << row << " column " << column;
      EXPECT_EQ(screen().background(row, column), blue) << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(trimmed_row(screen(), 4), "");
  EXPECT_EQ(file_lines(), "Color  14 , 1 \r\n");
}

TEST_F(generator_screen, unlisted_word_blinks_red_sounds_pauses_and_writes_nothing) {
  const int bells_before = screen().bells();
  session.enter("CLS");
  ASSERT_TRUE(session.wait_for_text(2, "Syntax error")) << screen_dump(screen());
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_TRUE(session.wait_for_cursor(4, 1)) << screen_dump(screen());
  const auto paused = std::chrono::steady_clock::now() - shown;
  // The tone lasts about half a second; the next command waits for it.
  EXPECT_GE(paused, 300ms);
  EXPECT_LT(paused, 5s);
  EXPECT_EQ(screen().bells(), bells_before + 1);

  EXPECT_EQ(trimmed_row(screen(), 1), "CLS");
  EXPECT_EQ(trimmed_row(screen(), 2), "Syntax error");
  for (int column = 1; column <= 12; ++column) {
    EXPECT_EQ(screen().foreground(2, column), red) << "column " << column;
    EXPECT_EQ(screen().background(2, column), blue) << "column " << column;
    EXPECT_TRUE(screen().blink(2, column)) << "column " << column;
  }
  EXPECT_EQ(trimmed_row(screen(), 3), "");
  EXPECT_EQ(screen().background(3, 1), blue);

  // The next word is typed on the fourth row in the loop's own colours.
  session.type("cls");
  ASSERT_TRUE(session.wait_for_cursor(4, 4)) << screen_dump(screen());
  EXPECT_EQ(screen().foreground(4, 1), light_green);
  EXPECT_FALSE(screen().blink(4, 1));
  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_for_cursor(5, 1)) << screen_dump(screen());
  EXPECT_EQ(file_lines(), "cls\r\n") << "the unlisted word left no line";
}

// A refused entry: the entry's row, an empty row, the message if any,
// "Redo from start", and the same question again below.
struct redo_case {
  const char* name;
  const char* command;  // entered first, or nothing: the refusal is of a command word
  const char* prompt;
  const char* refused;
  const char* message;  // the row between the empty row and "Redo from start", if any
  const char* accepted;
  const char* line;
};

const redo_case redo_cases[] = {
    {"command word with a comma", "", "", "a,b", "", "cls", "cls\r\n"},
    {"text reply with a comma", "var", "? ", "x = 1, y", "", "x", "x\r\n"},
    {"number reply with a comma", "goto", "? ", "1,5", "", "10", "Goto  10 \r\n"},
    {"number reply out of range", "goto", "? ", "1E39", "Overflow", "-5", "Goto -5 \r\n"},
};

TEST_F(generator_screen, refused_entries_are_asked_again) {
  // One session for all: each case starts where the one before left off.
  int row = 1;
  for (const redo_case& c : redo_cases) {
    SCOPED_TRACE(c.name);
    const std::string prompt = c.prompt;
    const int column_after_prompt = static_cast<int>(prompt.size()) + 1;
    if (*c.command != '\0') {
      session.enter(c.command);
      ++row;
      ASSERT_TRUE(session.wait_for_cursor(row, column_after_prompt)) << screen_dump(screen());
    }
    const int entry_row = row;
    session.enter(c.refused);
    row += *c.message != '\0' ? 4 : 3;
    ASSERT_TRUE(session.wait_for_cursor(row, column_after_prompt)) << screen_dump(screen());
    EXPECT_EQ(trimmed_row(screen(), entry_row), prompt + c.refused);
    EXPECT_EQ(trimmed_row(screen(), entry_row + 1), "");
    if (*c.message != '\0') {
      EXPECT_EQ(trimmed_row(screen(), entry_row + 2), c.message);
    }
    EXPECT_EQ(trimmed_row(screen(), row - 1), "Redo from start");
    EXPECT_EQ(trimmed_row(screen(), row), prompt.substr(0, prompt.find_last_not_of(' ') + 1));

    const std::string before = file_lines();
    session.enter(c.accepted);
    ++row;
    ASSERT_TRUE(session.wait_for_cursor(row, 1)) << screen_dump(screen());
    EXPECT_EQ(file_lines(), before + c.line) << "only the accepted reply is written";
  }
}

TEST_F(generator_screen, the_window_scrolls_up_and_row_25_stays_blank) {
  // Thirteen "var" commands make 26 rows: the window scrolls three times.
  std::vector<std::string> lines;  // every row written, in order
  std::string expected_file;
  auto wait_after = [&](int column) {
    const int row = std::min(24, static_cast<int>(lines.size()) + 1);
    return session.wait_until([&](const emulator& s) {
      return cursor_waits_at(s, row, column) && trimmed_row(s, row - 1) == lines.back();
    });
  };
  for (int n = 1; n <= 13; ++n) {
    session.enter("var");
    lines.push_back("var");
    ASSERT_TRUE(wait_after(3)) << "command " << n << "\n" << screen_dump(screen());
    const std::string reply = "x" + std::to_string(n);
    session.enter(reply);
    lines.push_back("? " + reply);
    expected_file += reply + "\r\n";
    ASSERT_TRUE(wait_after(1)) << "reply " << n << "\n" << screen_dump(screen());
  }
  ASSERT_TRUE(session.settle());

  const int scrolled = static_cast<int>(lines.size()) + 1 - 24;
  ASSERT_EQ(scrolled, 3);
  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(trimmed_row(screen(), row), lines[row - 1 + scrolled]) << "row " << row;
  }
  EXPECT_EQ(trimmed_row(screen(), 24), "");
  EXPECT_TRUE(cursor_waits_at(screen(), 24, 1));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen().background(row, column), blue) << "row " << row << " column " << column;
    }
  }
  EXPECT_EQ(trimmed_row(screen(), 25), "");
  EXPECT_EQ(file_lines(), expected_file);
}

// A paste longer than a reply can hold, and the command behind it, in one
// write to the terminal: the reply keeps a beginning of the paste (the runs
// that fitted whole: at least 240 characters), nothing from its middle is
// lost, and the next pasted line still comes.
TEST_F(generator_screen, a_pasted_reply_of_270_characters_keeps_its_beginning) {
  const std::string symbols = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string pasted;
  for (std::size_t i = 0; i < 270; ++i) pasted += symbols[i % symbols.size()];
  session.enter("var");
  ASSERT_TRUE(session.wait_for_cursor(2, 3)) << screen_dump(screen());
  session.send_bytes(pasted + "\rcls\r");
  const std::string after = "\r\ncls\r\n";
  auto ends_with_cls = [&] {
    const std::string lines = file_lines();
    return lines.size() > after.size() &&
           lines.compare(lines.size() - after.size(), after.size(), after) == 0;
  };
  session.wait_until([&](const emulator&) { return ends_with_cls(); });
  ASSERT_TRUE(ends_with_cls()) << screen_dump(screen());
  const std::string reply = file_lines().substr(0, file_lines().size() - after.size());
  EXPECT_GE(reply.size(), 240u);
  EXPECT_LE(reply.size(), 255u);
  EXPECT_EQ(reply, pasted.substr(0, reply.size())) << "the reply is not a beginning of the paste";
}

}  // namespace
}  // namespace tarvik
