/*
 * Builds command lines for sh and runs them, collecting their output and exit status.
 */
#include "terminals/shell_command.h"

#include <sys/wait.h>

#include <cstdio>

namespace tarvik::testing {

std::string shell_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and reopens them: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

command_result run_command(const std::string& line) {
  command_result result;
  FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  std::size_t count = 0;
  while ((count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, count);
  const int status = ::pclose(pipe);
  // A shell ended by a signal keeps the initial -1.
  if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

}  // namespace tarvik::testing
