// The one line on the standard error at an error end, with the standard
// output redirected as scripts do: to a file, to /dev/null, or onto the same
// file or pipe as the standard error, where the line would stand twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "scripted/run_binary.h"

namespace {

using scripted::folder;

// Where the standard output goes; the standard error is a pipe, except that
// it joins the output where the output is its file (`2>&1`).
enum class output_to { file, dev_null, errors_file, errors_pipe };

struct redirected_run {
  int status = -1;
  std::string output;  // the output's file, or the stream both share
  std::string errors;  // the standard error's pipe, when it has one of its own
};

std::string read_all(int fd) {
  std::string bytes;
  char chunk[4096];
  ssize_t n;
  while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
    bytes.append(chunk, static_cast<std::size_t>(n));
  return bytes;
}

redirected_run run_redirected(const char* program, const folder& here, const std::string& input,
                              output_to output) {
  here.write("script.txt", input);
  const std::string input_path = (here.path() / "script.txt").string();
  const std::string output_path = (here.path() / "output.log").string();
  int errors[2];
  if (::pipe(errors) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open(input_path.c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::chdir(here.path().c_str()) != 0) ::_exit(126);
    int out = -1;
    switch (output) {
      case output_to::file:
      case output_to::errors_file:
        out = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
      case output_to::dev_null:
        out = ::open("/dev/null", O_WRONLY);
        break;
      case output_to::errors_pipe:
        out = errors[1];
        break;
    }
    if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) ::_exit(126);
    ::dup2(output == output_to::errors_file ? out : errors[1], STDERR_FILENO);
    ::close(errors[0]);
    ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(errors[1]);
  redirected_run run;
  const std::string piped = read_all(errors[0]);
  ::close(errors[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (output == output_to::errors_pipe) {
    run.output = piped;
  } else {
    run.errors = piped;
    if (output != output_to::dev_null) run.output = here.read("output.log");
  }
  return run;
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++found;
  return found;
}

TEST(standard_error, an_error_end_tells_it_once_unless_it_is_the_output) {
  const std::string missing_include = "OUT.BAS\ninclude\nNOPE.TVK\n";
  struct error_case {
    const char* name;
    const char* program;
    std::string input;
    output_to output;
    int status;
    std::string errors;  // what the standard error's own pipe receives
    std::string report;  // the report, once in the output ("": none)
  };
  const error_case cases[] = {
      {"output to a file", TARVGEN_PATH, missing_include, output_to::file, 255,
       "tarvgen: File not found: NOPE.TVK (error 53)\n",
       "\nFile not found in module tarvgen at address "},
      {"output to /dev/null", TARVGEN_PATH, missing_include, output_to::dev_null, 255,
       "tarvgen: File not found: NOPE.TVK (error 53)\n", ""},
      {"the librarian, no tvk.txt", TARVSHELF_PATH, "", output_to::file, 255,
       "tarvshelf: File not found: tvk.txt (error 53)\n", "File not found in module tarvshelf"},
      // The keyboard's input is no file.
      {"input past its end", TARVGEN_PATH, "OUT.BAS\n", output_to::file, 255,
       "tarvgen: Input past end of file (error 62)\n",
       "\nInput past end of file in module tarvgen"},
      {"a library too short", TARVGEN_PATH, "OUT.BAS\ninclude\nshort.tvk\n", output_to::file, 255,
       "tarvgen: Input past end of file: short.tvk (error 62)\n",
       "\nInput past end of file in module tarvgen at address "},
      {"a bad name", TARVGEN_PATH, "a*b.bas\n", output_to::file, 255,
       "tarvgen: Bad file name: a*b.bas (error 64)\n",
       "\nBad file name in module tarvgen at address "},
      {"output and errors in one file", TARVGEN_PATH, missing_include, output_to::errors_file, 255,
       "", "\nFile not found in module tarvgen at address "},
      {"output and errors on one pipe", TARVGEN_PATH, missing_include, output_to::errors_pipe, 255,
       "", "\nFile not found in module tarvgen at address "},
      {"a normal end", TARVGEN_PATH, "OUT.BAS\ncls\nsystem\n", output_to::file, 0, "", ""},
  };
  for (const error_case& row : cases) {
    SCOPED_TRACE(row.name);
    folder here;
    here.write("SHORT.TVK", "one\r\n");
    const redirected_run run = run_redirected(row.program, here, row.input, row.output);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.errors, row.errors);
    if (!row.report.empty()) {
      EXPECT_EQ(count(run.output, row.report), 1u) << run.output;
    }
    EXPECT_EQ(count(run.output, " (error "), 0u) << run.output;
  }
}

}  // namespace
