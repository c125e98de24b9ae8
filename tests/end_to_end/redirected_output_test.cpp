// Typing at a terminal while the output goes to a pipe (a recorded session):
// the line editor takes the keys on the terminal, the pipe gets the plain
// transcript, and Ctrl-C there is still the break key.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <termios.h>
#include <thread>

#include "end_to_end/harness.h"
#include "fakes/process_probes.h"

namespace tarvik {
namespace {

using namespace testing;

struct piped_run {
  int status = -1;
  std::string output;
  std::string errors;  // the standard error, a pipe of its own
};

// Whether the program has taken its terminal: the line mode and the
// terminal's signals are off (the modes of a pseudo-terminal are read on
// either side).
bool terminal_taken(int master) {
  termios modes{};
  return ::tcgetattr(master, &modes) == 0 && (modes.c_lflag & (ICANON | ISIG)) == 0;
}

// Calls `drain` until `condition` holds; false after ten seconds.
template <typename Drain, typename Condition>
bool drain_until(Drain drain, Condition condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= give_up) return false;
    drain();
  }
  return true;
}

// Starts tarvgen with its input on a new terminal (its controlling one) and
// its output and its standard error on pipes; types `before`, waits until
// the program has taken the terminal, then types `after`. The terminal's
// side is read and thrown away.
piped_run run_typed(const std::filesystem::path& folder, std::string_view before,
                    std::string_view after) {
  int master = -1;
  int slave = -1;
  int output[2];
  int errors[2];
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 || ::pipe(output) != 0 ||
      ::pipe2(errors, O_CLOEXEC) != 0) {
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(errors[1], STDERR_FILENO);
    ::close(master);
    ::close(output[0]);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::execl(TARVGEN_PATH, TARVGEN_PATH, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  char chunk[4096];
  const auto drain_terminal = [&](int ms = 0) {
    pollfd fd{master, POLLIN, 0};
    while (::poll(&fd, 1, ms) > 0 && ::read(master, chunk, sizeof chunk) > 0) {
    }
  };
  ::close(output[1]);
  ::close(errors[1]);
  // Keys typed before the program took the terminal would be the line
  // mode's: its first bytes there come after.
  pollfd started{master, POLLIN, 0};
  ::poll(&started, 1, 10000);
  [[maybe_unused]] ssize_t sent = ::write(master, before.data(), before.size());
  // Typed after that, Ctrl-C is a key, not the line mode's interrupt.
  if (!drain_until([&] { drain_terminal(10); }, [&] { return terminal_taken(master); }))
    ADD_FAILURE() << "the program did not take the terminal";
  sent = ::write(master, after.data(), after.size());
  piped_run run;
  pollfd fd{output[0], POLLIN, 0};
  while (::poll(&fd, 1, 10000) > 0) {
    drain_terminal();
    const ssize_t n = ::read(output[0], chunk, sizeof chunk);
    if (n <= 0) break;
    run.output.append(chunk, static_cast<std::size_t>(n));
  }
  // A program that never ends must fail the test, not hang it.
  pollfd error_fd{errors[0], POLLIN, 0};
  ssize_t n;
  while (::poll(&error_fd, 1, 10000) > 0 && (n = ::read(errors[0], chunk, sizeof chunk)) > 0) {
    run.errors.append(chunk, static_cast<std::size_t>(n));
  }
  ::kill(child, SIGKILL);
  ::close(errors[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) == child) {
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  ::close(output[0]);
  ::close(master);
  return run;
}

TEST(redirected_output, ctrl_c_typed_at_the_terminal_is_the_break_end) {
  temp_folder folder;
  const piped_run run = run_typed(folder.path(), "OUT.BAS\rcls\rab", "\x03");
  EXPECT_EQ(run.status, 0);
  // Plain text, no escape sequence, and no line end after "*Break*"; the
  // line broken off is shown before it, as on the screen.
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  const std::string tail = "Done\ncls\nab*Break*";
  ASSERT_GE(run.output.size(), tail.size()) << run.output;
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
  const auto file = read_file_bytes(folder.path() / "OUT.BAS");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->substr(file->size() - 5), "cls\r\n");
}

// The transcript's pipe is full and nobody reads it: Ctrl-C typed at the
// terminal still takes the break end, as at a prompt.
TEST(redirected_output, ctrl_c_ends_a_wait_for_a_pipe_nobody_reads) {
  temp_folder folder;
  int master = -1;
  int slave = -1;
  int output[2];
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(::pipe(output), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    ::close(master);
    ::close(output[0]);
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::execl(TARVGEN_PATH, TARVGEN_PATH, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  ::close(output[1]);
  char chunk[4096];
  const auto drain_terminal = [&](int ms) {
    pollfd fd{master, POLLIN, 0};
    while (::poll(&fd, 1, ms) > 0 && ::read(master, chunk, sizeof chunk) > 0) {
    }
  };
  ASSERT_TRUE(drain_until([&] { drain_terminal(10); }, [&] { return terminal_taken(master); }));
  // A comment block: every line goes to the transcript until the pipe is full.
  std::string typing = "OUT.BAS\r/-\r";
  for (int i = 0; i < 400; ++i) typing += std::string(200, 'x') + "\r";
  for (std::size_t at = 0; at < typing.size(); at += 512) {
    [[maybe_unused]] ssize_t sent =
        ::write(master, typing.data() + at, std::min<std::size_t>(512, typing.size() - at));
    drain_terminal(5);
  }
  ASSERT_TRUE(drain_until([&] { drain_terminal(10); }, [&] { return pipe_full(output[0]); }))
      << "the transcript did not fill its pipe";
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the program should wait for its reader";
  [[maybe_unused]] ssize_t sent = ::write(master, "\x03", 1);
  // Up to ten seconds in all: once the program has let go of the terminal
  // each drain returns at once (a hang-up), and its exit may come a little
  // later (later still in a sanitizer build on a busy machine).
  pid_t ended = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ended == 0 && std::chrono::steady_clock::now() < give_up) {
    drain_terminal(0);
    ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ::close(output[0]);
  ::close(master);
  ASSERT_EQ(ended, child) << "Ctrl-C did not end the wait";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(redirected_output, lines_typed_at_the_terminal_are_entered_lines) {
  temp_folder folder;
  const piped_run run = run_typed(folder.path(), "OUT.BAS\r", "goto\r10\rsystem\r");
  EXPECT_EQ(run.status, 0);
  const auto file = read_file_bytes(folder.path() / "OUT.BAS");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->substr(file->size() - 11), "Goto  10 \r\n");
}

// Typed at a terminal, recorded to a pipe: an error end also tells the
// standard error; the break end and the normal end do not.
TEST(redirected_output, only_an_error_end_writes_a_line_to_the_standard_error) {
  struct end_case {
    const char* name;
    const char* after;
    int status;
    const char* errors;
  };
  const end_case cases[] = {
      {"error end", "include\rNOSUCH.TXT\r", 255,
       "tarvgen: File not found: NOSUCH.TXT (error 53)\n"},
      {"break end", "ab\x03", 0, ""},
      {"normal end", "system\r", 0, ""},
  };
  for (const end_case& row : cases) {
    SCOPED_TRACE(row.name);
    temp_folder folder;
    const piped_run run = run_typed(folder.path(), "OUT.BAS\rcls\r", row.after);
    EXPECT_EQ(run.status, row.status) << run.output;
    EXPECT_EQ(run.errors, row.errors);
  }
}

// A script piped in, the screen on a terminal: the terminal's Ctrl-C still
// stops the program, which closes its file and puts the terminal back.
TEST(redirected_input, ctrl_c_at_the_terminal_stops_a_script_that_runs_on) {
  temp_folder folder;
  int master = -1;
  int slave = -1;
  int input[2];
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(::pipe(input), 0);
  termios before{};
  ::tcgetattr(slave, &before);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::close(master);
    ::close(input[1]);
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    ::execl(TARVGEN_PATH, TARVGEN_PATH, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  ::fcntl(input[1], F_SETFL, O_NONBLOCK);
  // The script is still fed after the program has gone: that write must fail,
  // not kill the test with SIGPIPE.
  struct sigaction ignore {};
  struct sigaction before_pipe {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &before_pipe);
  std::string commands = "OUT.BAS\n";
  for (int i = 0; i < 200; ++i) commands += "cls\n";
  [[maybe_unused]] ssize_t sent = ::write(input[1], commands.data(), commands.size());
  // Keep the script coming while the screen is drained, then type Ctrl-C.
  char chunk[4096];
  for (int i = 0; i < 40; ++i) {
    sent = ::write(input[1], "cls\n", 4);
    pollfd fd{master, POLLIN, 0};
    while (::poll(&fd, 1, 5) > 0 && ::read(master, chunk, sizeof chunk) > 0) {
    }
  }
  sent = ::write(master, "\x03", 1);
  int status = 0;
  pid_t ended = 0;
  for (int i = 0; i < 500 && ended == 0; ++i) {
    sent = ::write(input[1], "cls\n", 4);
    pollfd fd{master, POLLIN, 0};
    while (::poll(&fd, 1, 10) > 0 && ::read(master, chunk, sizeof chunk) > 0) {
    }
    ended = ::waitpid(child, &status, WNOHANG);
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ASSERT_NE(ended, 0) << "still running after Ctrl-C";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 128 + SIGINT);
  termios after{};
  ::tcgetattr(slave, &after);
  EXPECT_TRUE(same_modes(before, after));
  const auto file = read_file_bytes(folder.path() / "OUT.BAS");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->substr(file->size() - 5), "cls\r\n");
  ::close(input[1]);
  ::close(master);
  ::close(slave);
  ::sigaction(SIGPIPE, &before_pipe, nullptr);
}

}  // namespace
}  // namespace tarvik
