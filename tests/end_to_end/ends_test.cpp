// The ways tarvgen ends on a terminal other than "system": the error report
// with its key wait, Ctrl-C with "*Break*", SIGTERM and SIGHUP (also while
// its output is blocked), a terminal that goes away, and a terminal it cannot
// take. Each leaves the terminal's modes as they were and every earlier line
// in the file.
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "end_to_end/harness.h"
#include "fakes/script_file.h"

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
    ASSERT_TRUE(session.wait_until([](const emulator& s) {
      return shows_anywhere(s, hit_any_key);
    })) << screen_dump(session.screen());
    EXPECT_TRUE(shows_anywhere(session.screen(), "File not found in module tarvgen"));
    end = session.type_until_exit("c");
  }
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 255);
  std::string written;
  char chunk[256];
  ssize_t n;
  while ((n = ::read(errors[0], chunk, sizeof chunk)) > 0)
    written.append(chunk, static_cast<std::size_t>(n));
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
    g.session.press(VTERM_KEY_LEFT);  // the end is behind the text, wherever the cursor
    ASSERT_TRUE(g.session.wait_for_cursor(5, 12)) << g.dump();
    g.session.send_signal(c.number);

    expect_ended_with(g, 128 + c.number);
    EXPECT_FALSE(shows_anywhere(g.screen(), hit_any_key)) << "no key wait after a signal";
    EXPECT_EQ(g.file_lines(), earlier_lines);
    // The shell goes on at the start of a row of its own.
    EXPECT_EQ(g.screen().cursor_row(), 6);
    EXPECT_EQ(g.screen().cursor_column(), 1);
    EXPECT_EQ(g.screen().row_text(5).substr(0, 12), "? half typed");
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
    EXPECT_EQ(g.screen().cursor_row(), 6);
    EXPECT_EQ(g.screen().cursor_column(), 1);
  }
}

// A terminal that closes gives the program SIGHUP and an input that has
// ended, in an order the kernel chooses: the program ends on whichever it
// meets first, and never waits for a key nobody can type.
struct hang_up_case {
  const char* name;
  bool in_key_wait;           // after Ctrl-C, else at a question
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

// Ended within `limit`, the output left undrained meanwhile: the process
// is not reaped, so that its status is still there for whoever waits.
bool ends_within(pid_t process, std::chrono::milliseconds limit) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == process) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(10ms);
  }
}

// Until `value` has stayed the same, and true under `good`, for `steady`.
template <typename Read, typename Good>
bool holds_still(Read value, Good good, std::chrono::milliseconds steady = 300ms,
                 std::chrono::milliseconds limit = 10s) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  auto last = value();
  auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(20ms);
    const auto now = value();
    if (now != last || !good(now)) {
      last = now;
      since = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - since >= steady) {
      return true;
    }
  }
  return false;
}

// The file holds the first k of `lines`, each whole, for some k from 1 to
// all but the last: the program got some way, and no further than its
// blocked output let it.
void expect_whole_lines_before_the_block(const std::string& written,
                                         const std::vector<std::string>& lines) {
  std::size_t at = 0, count = 0;
  while (count < lines.size() && written.compare(at, lines[count].size(), lines[count]) == 0) {
    at += lines[count].size();
    ++count;
  }
  EXPECT_EQ(at, written.size()) << "a line cut short or out of order after " << count
                                << " lines: " << written.substr(at, 80);
  EXPECT_GT(count, 0u);
  EXPECT_LT(count, lines.size()) << "the output was never blocked";
}

struct blocked_case {
  const char* name;
  int number;
};

const blocked_case blocked_cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

// The terminal stops reading while a "var" and a "cls" after another are
// typed: under GNU screen's TERM (no background colour erase) each clear of
// the written screen is a whole repaint, so the terminal's buffer fills
// within a few dozen. Keys typed at once would be taken together and drawn
// as one frame: a pause between them.
TEST(program_end, a_signal_ends_the_program_while_the_terminal_reads_nothing) {
  constexpr int most_rounds = 1000;
  for (const blocked_case& c : blocked_cases) {
    SCOPED_TRACE(c.name);
    temp_folder folder;
    terminal_session session{TARVGEN_PATH, folder.path(), 25, 80, -1, "screen"};
    ASSERT_TRUE(session.wait_for_text(4, "File name? ")) << screen_dump(session.screen());
    session.enter("OUT.BAS");
    ASSERT_TRUE(session.wait_for_cursor(1, 1)) << screen_dump(session.screen());
    // Until the program has read nothing for a while, its keys waiting:
    // its writes no longer go out.
    std::vector<std::string> lines;
    std::size_t sent = 0, taken = 0;
    auto since = std::chrono::steady_clock::now();
    bool blocked = false;
    for (int i = 0; i < most_rounds && !blocked; ++i) {
      const std::string reply = "x = " + std::to_string(i);
      for (const std::string& typed : {std::string("var\r"), reply + "\r", std::string("cls\r")}) {
        session.send_bytes(typed);
        sent += typed.size();
        std::this_thread::sleep_for(3ms);
      }
      lines.push_back(reply + "\r\n");
      lines.push_back("cls\r\n");
      const std::size_t unread = session.unread_input_bytes();
      const auto now = std::chrono::steady_clock::now();
      if (sent - unread != taken || unread == 0) {
        taken = sent - unread;
        since = now;
      }
      blocked = now - since >= 300ms;
    }
    ASSERT_TRUE(blocked) << "the program read every key";
    session.send_signal(c.number);
    ASSERT_TRUE(ends_within(session.process_id(), 5s)) << "still blocked after " << c.name;

    const auto end = session.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited) << "killed by signal " << end->status;
    EXPECT_EQ(end->status, 128 + c.number);
    EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
    expect_whole_lines_before_the_block(lines_after_header(folder.path() / "OUT.BAS"), lines);
  }
}

// tarvgen with no terminal: its commands from `input`, its output into a
// pipe that nobody reads. Killed and reaped at the latest when it goes.
struct piped_program {
  piped_program(const std::filesystem::path& folder, int input) {
    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    const std::string folder_text = folder.string();
    id = ::fork();
    if (id == 0) {
      ::dup2(input, 0);
      ::dup2(pipe_ends[1], 1);
      for (int number : {SIGHUP, SIGTERM, SIGPIPE}) ::signal(number, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      if (::chdir(folder_text.c_str()) != 0) ::_exit(126);
      char* const argv[] = {const_cast<char*>(TARVGEN_PATH), nullptr};
      char* const envp[] = {const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
      ::execve(TARVGEN_PATH, argv, envp);
      ::_exit(127);
    }
    ::close(pipe_ends[1]);
    output = pipe_ends[0];
  }
  ~piped_program() {
    if (id > 0) {
      ::kill(id, SIGKILL);
      reap();
    }
    if (output >= 0) ::close(output);
  }
  int reap() {
    int status = 0;
    ::waitpid(id, &status, 0);
    id = -1;
    return status;
  }
  pid_t id = -1;
  int output = -1;
};

// The same with no terminal at all: commands from a file, the transcript
// into a pipe that nobody reads.
TEST(program_end, a_signal_ends_the_program_while_a_pipe_takes_nothing) {
  constexpr int commands = 2000;
  std::vector<std::string> lines;
  for (const blocked_case& c : blocked_cases) {
    SCOPED_TRACE(c.name);
    temp_folder folder;
    lines.clear();
    {
      std::ofstream in(folder.path() / "commands.txt", std::ios::binary);
      in << "OUT.BAS\n";
      for (int i = 0; i < commands; ++i) {
        const std::string text = "line " + std::to_string(i) + std::string(60, '.');
        in << "prnt\n" << text << "\n";
        lines.push_back("print \"" + text + "\"\r\n");
      }
    }
    const int input = ::open((folder.path() / "commands.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(input, 0);
    piped_program program(folder.path(), input);
    ::close(input);
    // Full, as the kernel counts it: the pipe stops growing.
    ASSERT_TRUE(holds_still(
        [&] {
          int waiting = 0;
          ::ioctl(program.output, FIONREAD, &waiting);
          return waiting;
        },
        [](int waiting) { return waiting >= PIPE_BUF; }))
        << "the pipe never filled";
    ::kill(program.id, c.number);
    ASSERT_TRUE(ends_within(program.id, 5s)) << "still blocked after " << c.name;
    const int status = program.reap();
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.number);
    expect_whole_lines_before_the_block(lines_after_header(folder.path() / "OUT.BAS"), lines);
  }
}

// A job in the background of its terminal (SIGTTOU ignored, so that setting
// the terminal's mode does not stop it) must not take the terminal from the
// shell that has it: nothing reaches the terminal but the reason, on the
// standard error.
TEST(program_end, a_terminal_that_cannot_be_taken_gets_nothing_drawn) {
  temp_folder folder;
  const auto script = folder.path() / "background.sh";
  // perl sets the process group, which no shell command does alone.
  write_text_file(
      script,
      std::string("#!/bin/sh\ntrap '' TTOU\n"
                  "exec perl -e 'my $p = fork; if (!$p) { setpgrp(0, 0); exec @ARGV; exit 127 } "
                  "waitpid($p, 0); exit($? >> 8)' ") +
          TARVGEN_PATH + "\n",
      true);
  int errors[2];
  ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
  std::optional<exit_result> end;
  std::string drawn;
  termios modes_after{}, modes_before{};
  {
    terminal_session session{script, folder.path(), 25, 80, errors[1]};
    ::close(errors[1]);
    end = session.wait_exit();
    drawn = session.output();
    modes_after = session.modes();
    modes_before = session.initial_modes();
  }
  std::string written;
  char chunk[256];
  for (ssize_t n; (n = ::read(errors[0], chunk, sizeof chunk)) > 0;) {
    written.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(errors[0]);
  ASSERT_TRUE(end) << "still running; the terminal shows:\n" << drawn;
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->status, 1);
  EXPECT_EQ(written,
            "tarvgen: cannot take the terminal: Input/output error (a job in the background?)\n");
  EXPECT_EQ(drawn, "");
  EXPECT_TRUE(same_modes(modes_after, modes_before));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "OUT.BAS"));
}

}  // namespace
}  // namespace tarvik
