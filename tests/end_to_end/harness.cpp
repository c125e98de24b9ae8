/*
 * Starts a program on a pseudo-terminal and plays both the keyboard and the screen for it, so that
 * tests can type and look at rows. Output is read from the master side in small steps, kept raw,
 * fed to an emulator, and the emulator's replies go back as input. Nothing runs in the background:
 * the screen changes only while a waiting call pumps, so a test must wait before it looks. The
 * parent keeps the slave side open as well, to inspect modes and unread input. The ending of the
 * child is stored once reaped, and later signals are then held back.
 */
#include "end_to_end/harness.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvik::testing {
namespace {

using steady = std::chrono::steady_clock;

// Reads errno, so it must come straight after the call that failed.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A write may take only part of the bytes, so the rest is offered again. Interrupted or
// momentarily refused writes are retried; any other error drops the remainder without a report.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
    } else if (count < 0 && errno != EINTR && errno != EAGAIN) {
      return;  // the terminal is closed
    }
  }
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void start_child(int slave, int master, const char* program, const char* folder,
                              int standard_error, const char* term_setting) {
  ::close(master);
  ::setsid();
  ::ioctl(slave, TIOCSCTTY, 0);
  ::dup2(slave, 0);
  ::dup2(slave, 1);
  ::dup2(standard_error >= 0 ? standard_error : slave, 2);
  // A slave numbered 0 to 2 is itself one of the standard streams by now and must stay open.
  if (slave > 2) ::close(slave);
  // The test runner's signal settings are not the program's.
  for (int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGWINCH, SIGCHLD}) {
    ::signal(number, SIG_DFL);
  }
  // The signal mask survives exec, so a signal blocked in the runner would stay blocked in the
  // program.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Status 126 means the folder could not be entered, 127 that the program could not be started;
  // both reach the test as ordinary exits.
  if (::chdir(folder) != 0) ::_exit(126);
  char* const argv[] = {const_cast<char*>(program), nullptr};
  char* const envp[] = {const_cast<char*>(term_setting), const_cast<char*>("PATH=/usr/bin:/bin"),
                        nullptr};
  ::execve(program, argv, envp);
  ::_exit(127);
}

}  // namespace

terminal_session::terminal_session(const std::filesystem::path& program,
                                   const std::filesystem::path& folder, int rows, int columns,
                                   int standard_error, std::string_view term)
    : screen_(rows, columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) fail("openpty");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Taken before the fork, while the program cannot have changed anything: type_until_exit
  // compares against these modes.
  if (::tcgetattr(slave_, &initial_modes_) != 0) fail("tcgetattr");

  // The strings are built before the fork because allocating memory is not async-signal-safe in
  // the child.
  const std::string program_text = program.string();
  const std::string folder_text = folder.string();
  const std::string term_setting = "TERM=" + std::string(term);
  child_ = ::fork();
  if (child_ < 0) fail("fork");
  if (child_ == 0) {
    start_child(slave_, master_, program_text.c_str(), folder_text.c_str(), standard_error,
                term_setting.c_str());
  }
  last_activity_ = steady::now();
}

// Once result_ is set the child has been reaped and its number may belong to another process, so
// it is killed only before that. The waitpid leaves no zombie.
terminal_session::~terminal_session() {
  if (child_ > 0 && !result_) {
    ::kill(child_, SIGKILL);
    int status;
    ::waitpid(child_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

// Without a delay set the terminal never answers; a delay of zero answers at once; any other
// queues the answer for a later pump.
void terminal_session::answer(std::string bytes) {
  if (!answer_delay_ || bytes.empty()) return;
  if (*answer_delay_ == 0ms) {
    write_all(master_, bytes);
    return;
  }
  delayed_answers_.emplace_back(steady::now() + *answer_delay_, std::move(bytes));
}

void terminal_session::send_due_answers() {
  const auto now = steady::now();
  while (!delayed_answers_.empty() && delayed_answers_.front().first <= now) {
    write_all(master_, delayed_answers_.front().second);
    delayed_answers_.erase(delayed_answers_.begin());
  }
}

bool terminal_session::pump(std::chrono::milliseconds wait) {
  // After hang_up there is nothing to read, but the wait is still spent so that the polling loops
  // don't spin.
  if (master_ < 0) {
    ::poll(nullptr, 0, static_cast<int>(wait.count()));
    return false;
  }
  send_due_answers();
  if (!delayed_answers_.empty()) {
    // Rounded up so that poll doesn't wake just too early: an answer due in 2.3 ms waits 3 ms. An
    // overdue one gives 0, and the caller's wait stays the upper bound.
    const auto due = std::chrono::ceil<std::chrono::milliseconds>(delayed_answers_.front().first -
                                                                  steady::now());
    wait = std::clamp(due, 0ms, wait);
  }
  pollfd fd{master_, POLLIN, 0};
  const int ready = ::poll(&fd, 1, static_cast<int>(wait.count()));
  send_due_answers();
  if (ready <= 0 || !(fd.revents & POLLIN)) return false;
  char bytes[4096];
  const ssize_t count = ::read(master_, bytes, sizeof bytes);
  if (count <= 0) return false;
  const std::string_view chunk(bytes, static_cast<std::size_t>(count));
  output_.append(chunk);
  screen_.feed(chunk);
  if (kitty_) {
    // Each query is answered once; the answer goes before the device
    // attributes that follow the query.
    const std::string_view query = "\x1b[?u";
    // The whole output is searched, not just this chunk, so a query split between two reads is
    // still counted.
    std::size_t queries = 0;
    for (std::size_t at = output_.find(query); at != std::string::npos;
         at = output_.find(query, at + 1)) {
      ++queries;
    }
    for (; kitty_queries_answered_ < queries; ++kitty_queries_answered_) answer("\x1b[?0u");
  }
  answer(screen_.take_replies());
  last_activity_ = steady::now();
  return true;
}

void terminal_session::send_bytes(std::string_view raw) {
  if (master_ < 0) return;
  write_all(master_, raw);
  last_activity_ = steady::now();
}

void terminal_session::type(std::string_view utf8_text) {
  // The text is split into code points here, so that each goes through the
  // emulator's keyboard as a typed character.
  for (std::size_t i = 0; i < utf8_text.size();) {
    const auto lead = static_cast<unsigned char>(utf8_text[i]);
    // For "é", bytes C3 A9, the length is 2 and the mask 0x1F, leaving 3; then 3 << 6 | 0x29 gives
    // 0xE9.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code_point = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8_text.size(); ++k) {
      code_point = (code_point << 6) | (static_cast<unsigned char>(utf8_text[i + k]) & 0x3F);
    }
    i += length;
    press_character(code_point, VTERM_MOD_NONE);
  }
}

void terminal_session::press(VTermKey key, VTermModifier modifiers) {
  send_bytes(screen_.encode_key(key, modifiers));
}

void terminal_session::press_character(char32_t character, VTermModifier modifiers) {
  send_bytes(screen_.encode_character(character, modifiers));
}

// Quiet is measured from the last byte read or sent, even if that was before this call.
bool terminal_session::settle(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  const auto give_up = steady::now() + limit;
  while (steady::now() < give_up) {
    pump(10ms);
    if (steady::now() - last_activity_ >= quiet) return true;
  }
  return false;
}

bool terminal_session::wait_until(const std::function<bool(const emulator&)>& condition,
                                  std::chrono::milliseconds limit) {
  const auto give_up = steady::now() + limit;
  for (;;) {
    // Tested before the deadline, so a condition that already holds succeeds even with a limit of
    // zero, and the last pump is still looked at.
    if (condition(screen_)) return true;
    if (steady::now() >= give_up) return false;
    pump(10ms);
  }
}

bool terminal_session::wait_for_text(int row, std::string_view text,
                                     std::chrono::milliseconds limit) {
  return wait_until(
      [&](const emulator& screen) { return screen.row_text(row).find(text) != std::string::npos; },
      limit);
}

bool terminal_session::wait_for_cursor(int row, int column, std::chrono::milliseconds limit) {
  return wait_until(
      [&](const emulator& screen) {
        return screen.cursor_visible() && screen.cursor_row() == row &&
               screen.cursor_column() == column;
      },
      limit);
}

void terminal_session::enter(std::string_view line) {
  type(line);
  press(VTERM_KEY_ENTER);
}

void terminal_session::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The emulator changes first, so that the redraw the program makes on SIGWINCH lands on a screen
  // of the new size.
  screen_.resize(rows, columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

void terminal_session::send_signal(int number) {
  if (child_ > 0 && !result_) ::kill(child_, number);
}

// Closing the master hangs up the program's controlling terminal. The -1 makes pump only sleep and
// send_bytes do nothing.
void terminal_session::hang_up() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

std::optional<exit_result> terminal_session::wait_exit(std::chrono::milliseconds limit) {
  const auto give_up = steady::now() + limit;
  while (!result_) {
    int status = 0;
    const pid_t done = ::waitpid(child_, &status, WNOHANG);
    if (done == child_) {
      result_ = WIFEXITED(status) ? exit_result{true, WEXITSTATUS(status)}
                                  : exit_result{false, WTERMSIG(status)};
      break;
    }
    if (steady::now() >= give_up) return std::nullopt;
    // Output is read while waiting, or a program blocked on a full terminal buffer would never
    // exit.
    pump(10ms);
  }
  // Collects what the program wrote just before it ended.
  while (pump(0ms)) {
  }
  return result_;
}

std::optional<exit_result> terminal_session::type_until_exit(std::string_view key,
                                                             std::chrono::milliseconds limit) {
  const auto give_up = steady::now() + limit;
  while (steady::now() < give_up) {
    if (std::optional<exit_result> end = wait_exit(0ms)) return end;
    // A key typed once the program has given the terminal back would be
    // the line mode's, echoed and left for the shell: only wait then.
    if (same_modes(modes(), initial_modes_)) return wait_exit(limit);
    // The last key was read, taken or dropped by the pause: the next one.
    if (unread_input_bytes() == 0) type(key);
    pump(10ms);
  }
  return std::nullopt;
}

termios terminal_session::modes() const {
  termios now{};
  if (::tcgetattr(slave_, &now) != 0) fail("tcgetattr");
  return now;
}

std::string terminal_session::take_unread_input() {
  termios now = modes();
  termios reading = now;
  // In line mode a read would wait for a finished line. With ICANON off and both VMIN and VTIME
  // zero it returns at once, and 0 bytes ends the loop.
  reading.c_lflag &= ~ICANON;
  reading.c_cc[VMIN] = 0;
  reading.c_cc[VTIME] = 0;
  ::tcsetattr(slave_, TCSANOW, &reading);
  std::string unread;
  char bytes[256];
  for (ssize_t count; (count = ::read(slave_, bytes, sizeof bytes)) > 0;)
    unread.append(bytes, static_cast<std::size_t>(count));
  ::tcsetattr(slave_, TCSANOW, &now);
  return unread;
}

std::size_t terminal_session::unread_input_bytes() const {
  int count = 0;
  if (::ioctl(slave_, FIONREAD, &count) != 0) fail("FIONREAD");
  return static_cast<std::size_t>(count);
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::optional<std::string> read_file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that can't be opened gives nullopt, an empty one an empty string.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string file_tail(const temp_folder& folder, const char* name) {
  const std::string bytes = folder.read(name);
  const std::size_t first = bytes.find("\r\n");
  const std::size_t second = first == std::string::npos ? first : bytes.find("\r\n", first + 2);
  // "A\r\nB\r\nC" has its breaks at 1 and 4, so "C" is returned from 6. With fewer than two breaks
  // the whole content comes back, marked, so a failed comparison shows it.
  return second == std::string::npos ? "(no header) " + bytes : bytes.substr(second + 2);
}

}  // namespace tarvik::testing
