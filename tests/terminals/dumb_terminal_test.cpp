// A terminal that cannot address the cursor (TERM=dumb) gets the plain text
// path: lines of text without a single escape sequence, and keys read as
// lines in the terminal's own line mode.
//
// What the terminal can do comes from terminfo; a full screen drawn whatever
// TERM says fails here.
#include <gtest/gtest.h>
#include <termios.h>

#include <optional>
#include <regex>

#include "end_to_end/harness.h"
#include "fakes/script_file.h"
#include "terminals/shell_command.h"

namespace tarvik {
namespace {

using namespace testing;

TEST(dumb_terminal, plain_lines_without_escape_sequences) {
  temp_folder folder;
  write_text_file(folder.path() / "run-tarvgen",
                  "#!/bin/sh\nTERM=dumb exec " + shell_quoted(TARVGEN_PATH) + "\n", true);
  terminal_session session{folder.path() / "run-tarvgen", folder.path()};
  const auto shows = [&](const std::string& text) {
    return [&session, text](const emulator&) {
      return session.output().find(text) != std::string::npos;
    };
  };
  ASSERT_TRUE(session.wait_until(shows("File name?"))) << session.output();
  ASSERT_TRUE(session.settle());
  EXPECT_TRUE(session.modes().c_lflag & ICANON) << "keys are read in the terminal's line mode";

  session.type("OUT.BAS");
  session.press(VTERM_KEY_ENTER);
  session.type("cls");
  session.press(VTERM_KEY_ENTER);
  session.type("system");
  session.press(VTERM_KEY_ENTER);
  const auto end = session.wait_exit();
  ASSERT_TRUE(end) << "still running after \"system\":\n" << session.output();
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->status, 0);
  EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));

  const std::string& output = session.output();
  const std::size_t escape = output.find('\x1b');
  EXPECT_EQ(escape, std::string::npos)
      << "an escape sequence at byte " << escape << ": "
      << output.substr(escape == std::string::npos ? 0 : escape, 20);
  EXPECT_EQ(output.rfind("Tarvik_1 compiler version 0.72\r\n", 0), 0u) << output;
  EXPECT_NE(output.find("\r\nFile name?"), std::string::npos) << output;
  const std::string file = folder.read("OUT.BAS");
  EXPECT_TRUE(std::regex_match(
      file, std::regex("'Tarvik_1 compiler version 0\\.72\r\n'I\\.D\\.# [0-9.E+]+ \r\ncls\r\n")))
      << file;
}

// tarvgen under TERM=dumb, at its first command.
struct dumb_generator {
  dumb_generator() {
    write_text_file(folder.path() / "run-tarvgen",
                    "#!/bin/sh\nTERM=dumb exec " + shell_quoted(TARVGEN_PATH) + "\n", true);
    session.emplace(folder.path() / "run-tarvgen", folder.path());
  }
  bool shows(const std::string& text, std::size_t from = 0) {
    return session->wait_until(
        [&](const emulator&) { return session->output().find(text, from) != std::string::npos; });
  }
  bool start() {
    if (!shows("File name?")) return false;
    session->enter("OUT.BAS");
    return shows("Done");
  }
  std::string tail() {
    const std::string bytes = folder.read("OUT.BAS");
    const std::size_t first = bytes.find("\r\n");
    return first == std::string::npos ? bytes : bytes.substr(bytes.find("\r\n", first + 2) + 2);
  }
  temp_folder folder;
  std::optional<terminal_session> session;
};

// Ctrl-C is the line mode's interrupt: the break end, whose key wait takes
// a line and ends with status 0.
TEST(dumb_terminal, ctrl_c_is_the_break_end_and_its_key_wait_takes_a_line) {
  dumb_generator g;
  ASSERT_TRUE(g.start()) << g.session->output();
  g.session->enter("prnt");
  ASSERT_TRUE(g.shows("? "));
  ASSERT_TRUE(g.session->settle(100ms));
  g.session->type("half");
  g.session->send_bytes("\x03");
  ASSERT_TRUE(g.shows("Hit any key to return to system")) << g.session->output();
  const std::size_t shown = g.session->output().find("*Break*");
  EXPECT_NE(shown, std::string::npos);
  ASSERT_TRUE(g.session->settle(500ms));
  EXPECT_FALSE(g.session->wait_exit(0ms)) << "ended without a key";
  std::optional<exit_result> end;
  for (int tries = 0; tries < 20 && !end; ++tries) {
    g.session->enter("x");
    end = g.session->wait_exit(300ms);
  }
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(g.tail(), "");
  EXPECT_TRUE(same_modes(g.session->modes(), g.session->initial_modes()));
}

// The keys the line mode cannot edit with send escape sequences; none of
// them reaches the file.
TEST(dumb_terminal, escape_sequences_are_dropped_from_a_line) {
  dumb_generator g;
  ASSERT_TRUE(g.start()) << g.session->output();
  g.session->enter("prnt");
  ASSERT_TRUE(g.shows("? "));
  g.session->type("ab");
  g.session->press(VTERM_KEY_LEFT);
  g.session->press(VTERM_KEY_HOME);
  g.session->press(static_cast<VTermKey>(VTERM_KEY_FUNCTION(5)));
  g.session->press_character('x', VTERM_MOD_ALT);
  g.session->type("c");
  g.session->press(VTERM_KEY_ESCAPE);
  g.session->press(VTERM_KEY_ENTER);
  g.session->enter("system");
  const auto end = g.session->wait_exit();
  ASSERT_TRUE(end) << g.session->output();
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(g.tail(), "print \"abc\"\r\n");
}

}  // namespace
}  // namespace tarvik
