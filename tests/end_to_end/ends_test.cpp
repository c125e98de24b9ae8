// The ways tarvgen ends on a terminal other than "system": the error report
// with its key wait, Ctrl-C with "*Break*", SIGTERM and SIGHUP, and a
// terminal that goes away. Each leaves the terminal's modes as they were and
// every earlier line in the file.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include "end_to_end/harness.h"

namespace tarvik {
namespace {

using namespace testing;

const std::string hit_any_key = "Hit any key to return to system";

std::string trimmed_row(const emulator& screen, int row) {
  std::string text = screen.row_text(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string screen_dump(const emulator& screen) {
  std::string out;
  for (int row = 1; row <= screen.rows(); ++row) out += trimmed_row(screen, row) + "|\n";
  return out;
}

bool shows_anywhere(const emulator& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

std::string lines_after_header(const std::filesystem::path& file) {
  const std::string bytes = read_file_bytes(file).value_or("");
  const std::size_t first = bytes.find("\r\n");
  const std::size_t second = first == std::string::npos ? first : bytes.find("\r\n", first + 2);
  return second == std::string::npos ? "(no header) " + bytes : bytes.substr(second + 2);
}

// tarvgen in a folder of its own, past its file name, with "cls" and a "var"
// command done: rows 1 to 3 are used, the cursor waits on row 4, and the file
// holds two lines.
class generator {
 public:
  bool start() {
    if (!session.wait_for_text(4, "File name? ")) return false;
    session.enter("OUT.BAS");
    if (!session.wait_for_cursor(1, 1)) return false;
    session.enter("cls");
    if (!session.wait_for_cursor(2, 1)) return false;
    session.enter("var");
    if (!session.wait_for_cursor(3, 3)) return false;
    session.enter("x = 1");
    return session.wait_for_cursor(4, 1);
  }

  const emulator& screen() const { return session.screen(); }
  void press_ctrl_c() { session.press_character('c', VTERM_MOD_CTRL); }
  std::string file_lines() const { return lines_after_header(folder.path() / "OUT.BAS"); }
  std::string dump() const { return screen_dump(screen()); }

  temp_folder folder;
  terminal_session session{TARVGEN_PATH, folder.path()};
};

const std::string earlier_lines = "cls\r\nx = 1\r\n";

// The program is no longer running, it ended with `status`, and the terminal
// is as it was before it started, its cursor shown.
void expect_ended_with(generator& g, int status) {
  const auto end = g.session.wait_exit();
  ASSERT_TRUE(end) << "still running\n" << g.dump();
  EXPECT_TRUE(end->exited) << "killed by signal " << end->status;
  EXPECT_EQ(end->status, status);
  EXPECT_TRUE(same_modes(g.session.modes(), g.session.initial_modes()));
  EXPECT_TRUE(g.screen().cursor_visible());
}

TEST(program_end, run_time_error_reports_then_waits_for_a_key_after_its_pause) {
  generator g;
  ASSERT_TRUE(g.start()) << g.dump();
  g.session.enter("include");
  const std::string prompt = "Include which file? ? ";
  ASSERT_TRUE(g.session.wait_for_cursor(5, static_cast<int>(prompt.size()) + 1)) << g.dump();
  g.session.enter("NOSUCH.TXT");
  g.session.type("a");  // typed ahead, before the report is shown
  ASSERT_TRUE(g.session.wait_for_text(9, hit_any_key)) << g.dump();
  g.session.type("b");  // typed during the pause

  ASSERT_FALSE(g.session.wait_exit(1s)) << "neither key may end the wait\n" << g.dump();
  EXPECT_EQ(trimmed_row(g.screen(), 5), prompt + "NOSUCH.TXT");
  EXPECT_EQ(trimmed_row(g.screen(), 6), "") << "the report begins on a fresh line";
  const std::string report = trimmed_row(g.screen(), 7);
  EXPECT_TRUE(std::regex_match(
      report, std::regex("File not found in module tarvgen at address [0-9A-F]{4}:[0-9A-F]{4}")))
      << report;
  EXPECT_EQ(trimmed_row(g.screen(), 8), "");
  EXPECT_EQ(trimmed_row(g.screen(), 9), hit_any_key);

  g.session.type("c");
  expect_ended_with(g, 255);
  EXPECT_EQ(g.screen().cursor_row(), 10) << "the key wait ends with a line end";
  EXPECT_EQ(g.screen().cursor_column(), 1);
  EXPECT_EQ(trimmed_row(g.screen(), 10), "") << "the key is not shown";
  EXPECT_EQ(g.file_lines(), earlier_lines);
}

// On the terminal the report is seen where it stands: the standard error,
// a file or pipe of its own, gets no line.
TEST(program_end, an_error_end_on_the_terminal_writes_nothing_to_the_standard_error) {
  int errors[2];
  ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
  temp_folder folder;
  std::optional<exit_result> end;
  {
    terminal_session session{TARVGEN_PATH, folder.path(), 25, 80, errors[1]};
    ::close(errors[1]);
    ASSERT_TRUE(session.wait_for_text(4, "File name? ")) << screen_dump(session.screen());
    session.enter("OUT.BAS");
    ASSERT_TRUE(session.wait_for_cursor(1, 1)) << screen_dump(session.screen());
    session.enter("include");
    ASSERT_TRUE(session.wait_for_cursor(2, 23)) << screen_dump(session.screen());
    session.enter("NOSUCH.TXT");
    ASSERT_TRUE(session.wait_until([](const emulator& s) { return shows_anywhere(s, hit_any_key); }))
        << screen_dump(session.screen());
    EXPECT_TRUE(shows_anywhere(session.screen(), "File not found in module tarvgen"));
    // A key typed during the pause is dropped: type until one ends the wait.
    for (int tries = 0; tries < 20 && !end; ++tries) {
      session.type("c");
      end = session.wait_exit(200ms);
    }
  }
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 255);
  std::string written;
  char chunk[256];
  ssize_t n;
  while ((n = ::read(errors[0], chunk, sizeof chunk)) > 0) written.append(chunk, static_cast<std::size_t>(n));
  ::close(errors[0]);
  EXPECT_EQ(written, "");
}

struct break_case {
  const char* name;
  const char* command;  // whose question gets the break; none: the command prompt
  const char* prompt;
};

const break_case break_cases[] = {
    {"at the command prompt", "", ""},
    {"at a question", "var", "? "},
};

TEST(program_end, ctrl_c_shows_break_behind_the_typed_text_and_waits_for_a_key) {
  for (const break_case& c : break_cases) {
    SCOPED_TRACE(c.name);
    generator g;
    ASSERT_TRUE(g.start()) << g.dump();
    int row = 4;
    if (*c.command != '\0') {
      g.session.enter(c.command);
      ++row;
    }
    const std::string prompt = c.prompt;
    g.session.type("abc");
    ASSERT_TRUE(g.session.wait_for_cursor(row, static_cast<int>(prompt.size()) + 4)) << g.dump();
    g.press_ctrl_c();
    ASSERT_TRUE(g.session.wait_for_text(row + 1, hit_any_key)) << g.dump();
    EXPECT_EQ(trimmed_row(g.screen(), row), prompt + "abc*Break*");

    ASSERT_FALSE(g.session.wait_exit(1s)) << "ended without a key";
    g.session.type(" ");
    expect_ended_with(g, 0);
    EXPECT_EQ(g.screen().cursor_row(), row + 2);
    EXPECT_EQ(g.file_lines(), earlier_lines);
  }
}

struct signal_case {
  const char* name;
  int number;
};

const signal_case signal_cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

TEST(program_end, a_signal_at_a_prompt_ends_at_once_with_128_plus_its_number) {
  for (const signal_case& c : signal_cases) {
    SCOPED_TRACE(c.name);
    generator g;
    ASSERT_TRUE(g.start()) << g.dump();
    g.session.enter("var");
    g.session.type("half typed");
    ASSERT_TRUE(g.session.wait_for_cursor(5, 13)) << g.dump();
    g.session.send_signal(c.number);

    expect_ended_with(g, 128 + c.number);
    EXPECT_FALSE(shows_anywhere(g.screen(), hit_any_key)) << "no key wait after a signal";
    EXPECT_EQ(g.file_lines(), earlier_lines);
  }
}

struct key_wait_signal_case {
  const char* name;
  std::chrono::milliseconds after_shown;
};

const key_wait_signal_case key_wait_signal_cases[] = {
    {"during the pause", 0ms},
    {"while the key is awaited", 1000ms},
};

TEST(program_end, sigterm_ends_the_key_wait) {
  for (const key_wait_signal_case& c : key_wait_signal_cases) {
    SCOPED_TRACE(c.name);
    generator g;
    ASSERT_TRUE(g.start()) << g.dump();
    g.session.type("abc");
    g.press_ctrl_c();
    ASSERT_TRUE(g.session.wait_for_text(5, hit_any_key)) << g.dump();
    if (c.after_shown > 0ms) {
      ASSERT_FALSE(g.session.wait_exit(c.after_shown)) << "ended without a key";
    }
    g.session.send_signal(SIGTERM);
    expect_ended_with(g, 128 + SIGTERM);
  }
}

// A terminal that closes gives the program SIGHUP and an input that has
// ended, in an order the kernel chooses: the program ends on whichever it
// meets first, and never waits for a key nobody can type.
struct hang_up_case {
  const char* name;
  bool in_key_wait;      // after Ctrl-C, else at a question
  int status_without_signal;  // the input's end met before the signal
};

const hang_up_case hang_up_cases[] = {
    {"at a question", false, 255},  // error 62: the input has ended
    {"during the key wait", true, 0},
};

TEST(program_end, a_terminal_that_goes_away_ends_the_program_and_keeps_the_file) {
  for (const hang_up_case& c : hang_up_cases) {
    SCOPED_TRACE(c.name);
    generator g;
    ASSERT_TRUE(g.start()) << g.dump();
    g.session.enter("var");
    g.session.type("lost");
    ASSERT_TRUE(g.session.wait_for_cursor(5, 7)) << g.dump();
    if (c.in_key_wait) {
      g.press_ctrl_c();
      ASSERT_TRUE(g.session.wait_for_text(6, hit_any_key)) << g.dump();
      ASSERT_FALSE(g.session.wait_exit(500ms));
    }
    g.session.hang_up();

    const auto end = g.session.wait_exit();
    ASSERT_TRUE(end) << "still running after its terminal went away";
    EXPECT_TRUE(end->exited) << "killed by signal " << end->status;
    EXPECT_TRUE(end->status == 128 + SIGHUP || end->status == c.status_without_signal)
        << end->status;
    EXPECT_EQ(g.file_lines(), earlier_lines);
  }
}

}  // namespace
}  // namespace tarvik
