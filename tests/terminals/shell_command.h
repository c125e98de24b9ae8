#pragma once
// Command lines for the terminal programs' own controls (screen -X, tmux
// send-keys, ...), run through /bin/sh from a test.
#include <string>
#include <string_view>

namespace tarvik::testing {

struct command_result {
  int status = -1;     // the exit status; -1 when the command could not run or was killed
  std::string output;  // standard output and error together
};

// `text` as one word for sh, whatever it holds.
std::string shell_quoted(std::string_view text);

command_result run_command(const std::string& line);

}  // namespace tarvik::testing
