// A terminal that cannot address the cursor (TERM=dumb) gets the plain text
// path: lines of text without a single escape sequence, and keys read as
// lines in the terminal's own line mode.
//
// What the terminal can do comes from terminfo; a full screen drawn whatever
// TERM says fails here.
#include <gtest/gtest.h>
#include <termios.h>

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

}  // namespace
}  // namespace tarvik
