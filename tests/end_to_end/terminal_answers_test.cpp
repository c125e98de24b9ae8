// Start-up never waits for the terminal: a terminal that answers its
// queries late, or never, gets the first question at once; answers that come
// while a reply is typed never become keys, the kitty protocol is switched
// on when its answer comes, and an end while an answer is on its way takes
// it, so that it never reaches the shell. Keys typed before the program took
// the terminal count, their Enter too.
#include <gtest/gtest.h>

#include <csignal>

#include "end_to_end/harness.h"
#include "fakes/script_file.h"

namespace tarvik {
namespace {

using namespace testing;

const std::string kitty_push = "\x1b[>1u";
const std::string kitty_pop = "\x1b[<u";

bool asks_for_the_file_name(const emulator& screen) {
  return screen.cursor_visible() && screen.cursor_row() == 4 && screen.cursor_column() == 11 &&
         screen.row_text(4).rfind("File name? ", 0) == 0;
}

struct answering_case {
  const char* name;
  std::optional<std::chrono::milliseconds> delay;
  bool kitty;
};

// The question is there while the terminal still holds its answers; a reply
// typed in pieces around their arrival is the reply alone.
TEST(terminal_answers, the_first_question_comes_before_the_answers) {
  const answering_case cases[] = {
      {"never answers", std::nullopt, false},
      {"answers late", 700ms, false},
      {"answers late as kitty", 700ms, true},
  };
  for (const answering_case& c : cases) {
    SCOPED_TRACE(c.name);
    temp_folder folder;
    terminal_session session{TARVGEN_PATH, folder.path()};
    if (c.kitty) session.act_as_kitty_terminal();
    session.answer_queries_after(c.delay);
    ASSERT_TRUE(session.wait_until(asks_for_the_file_name, 5s)) << session.output();
    if (c.delay) {
      EXPECT_GT(session.answers_held(), 0u) << "the question waited for the answers";
    }
    session.type("OU");
    ASSERT_TRUE(session.wait_for_cursor(4, 13));
    // The answers arrive between two keys of the reply.
    ASSERT_TRUE(session.settle(c.delay ? *c.delay + 100ms : 100ms));
    EXPECT_EQ(session.answers_held(), 0u);
    EXPECT_EQ(session.output().find(kitty_push) != std::string::npos, c.kitty);
    session.type("T.BAS");
    session.press(VTERM_KEY_ENTER);
    ASSERT_TRUE(session.wait_for_cursor(1, 1)) << session.screen().row_text(4);
    if (c.kitty) {
      // The protocol's own form of Esc works from now on.
      session.enter("prnt");
      ASSERT_TRUE(session.wait_for_cursor(2, 3));
      session.send_bytes("junk\x1b[27uok\r");
      ASSERT_TRUE(session.wait_for_cursor(3, 1));
    }
    session.enter("system");
    const auto end = session.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(file_tail(folder, "OUT.BAS"), c.kitty ? "print \"ok\"\r\n" : "");
    EXPECT_EQ(session.output().find(kitty_pop) != std::string::npos, c.kitty);
    EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
  }
}

// An end while the answers are still on their way takes them: none is left
// in the terminal for the shell to read as typed.
TEST(terminal_answers, an_end_takes_an_answer_still_on_its_way) {
  for (const bool kitty : {false, true}) {
    SCOPED_TRACE(kitty ? "kitty" : "device attributes only");
    temp_folder folder;
    terminal_session session{TARVGEN_PATH, folder.path()};
    if (kitty) session.act_as_kitty_terminal();
    session.answer_queries_after(40ms);
    ASSERT_TRUE(session.wait_until(asks_for_the_file_name, 5s));
    ASSERT_GT(session.answers_held(), 0u);
    session.send_signal(SIGTERM);
    const auto end = session.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 128 + SIGTERM);
    ASSERT_EQ(session.answers_held(), 0u);
    ASSERT_TRUE(session.settle(100ms));
    EXPECT_EQ(session.take_unread_input(), "");
    EXPECT_EQ(session.output().find(kitty_push), std::string::npos) << "pushed during the end";
    EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
  }
}

// `sleep 1; tarvgen` with the file name and a command typed during the
// sleep: the shell's line mode made each Enter a line feed, read as Enter.
// A Ctrl-J typed into the program stays Ctrl-J, which does nothing.
TEST(terminal_answers, keys_typed_before_the_start_count_with_their_enter) {
  temp_folder folder;
  const auto start = folder.path() / "start.sh";
  write_text_file(start, std::string("#!/bin/sh\nsleep 0.5\nexec ") + TARVGEN_PATH + "\n", true);
  terminal_session session{start, folder.path()};
  session.type("ahead.bas");
  session.press(VTERM_KEY_ENTER);
  session.type("prnt");
  session.press(VTERM_KEY_ENTER);
  // The program's own question, not the shell's echo of the keys (which
  // passes the same place while the program still starts).
  ASSERT_TRUE(session.wait_until(
      [](const emulator& screen) {
        return screen.row_text(1).rfind("prnt", 0) == 0 && screen.row_text(2).rfind("? ", 0) == 0 &&
               screen.cursor_row() == 2 && screen.cursor_column() == 3;
      },
      10s))
      << session.screen().row_text(4);
  session.send_bytes("a\nb\r");
  ASSERT_TRUE(session.wait_for_cursor(3, 1));
  session.enter("system");
  const auto end = session.wait_exit();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(file_tail(folder, "AHEAD.BAS"), "print \"ab\"\r\n");
}

}  // namespace
}  // namespace tarvik
