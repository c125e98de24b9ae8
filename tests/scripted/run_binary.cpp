/*
 * Runs a program as a child process with pipes on its standard input and output, and gathers what
 * it prints and how it ends. The constructor forks, and the child sets its limits before it
 * becomes the program. No thread reads in the background: output grows only while send, wait or
 * wait_for_output runs, since each calls gather. Input must be closed before waiting on a program
 * that reads to its end, the order run_binary keeps.
 */
#include "scripted/run_binary.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fakes/process_probes.h"

namespace scripted {

namespace {

// In the child: the limits, then the program.
[[noreturn]] void start_child(const char* program, const folder& where,
                              const std::string& start_folder, const run_limits& limits) {
  if (limits.file_size_limit >= 0) {
    rlimit size{static_cast<rlim_t>(limits.file_size_limit),
                static_cast<rlim_t>(limits.file_size_limit)};
    ::setrlimit(RLIMIT_FSIZE, &size);
  }
  if (limits.as_nobody && ::geteuid() == 0) {
    // Root's rights are needed for all three, so the user changes last: after setuid the group
    // could no longer be set.
    if (::chown(where.path().c_str(), 65534, 65534) != 0 || ::setgid(65534) != 0 ||
        ::setuid(65534) != 0) {
      ::_exit(125);
    }
  }
  if (::chdir(start_folder.c_str()) != 0) ::_exit(126);
  if (limits.input_closed) ::close(STDIN_FILENO);
  // With its parent in another group of the same session, the new group is not orphaned; in an
  // orphaned one the kernel drops SIGTSTP's default stop.
  if (limits.own_process_group) ::setpgid(0, 0);
  if (limits.preload) {
#ifdef TARVIK_PROGRAMS_EMULATED
    // For the emulated program alone (qemu-user sets it in the guest), not
    // for the host's shell and emulator that start it.
    ::setenv("QEMU_SET_ENV", (std::string("LD_PRELOAD=") + limits.preload).c_str(), 1);
#else
    ::setenv("LD_PRELOAD", limits.preload, 1);
#endif
    // A sanitized program wants its own run-time first; the shim only
    // replaces calls, so the order does not matter here.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string options =
        std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
  }
  // putenv keeps this very pointer, which has to last only until the exec.
  if (limits.preload_setting) ::putenv(const_cast<char*>(limits.preload_setting));
  if (limits.shell_prefix) {
    // The shell takes the argument after the command as $0, and the quotes keep a path with blanks
    // whole. A prefix with "exec" leaves the program under the pid that signal() uses.
    const std::string command = std::string(limits.shell_prefix) + " \"$0\"";
    ::execl("/bin/sh", "sh", "-c", command.c_str(), program, static_cast<char*>(nullptr));
  } else {
    ::execl(program, program, static_cast<char*>(nullptr));
  }
  ::_exit(127);
}

// An exit status passes as it is; a death by SIGKILL (9) gives 137.
int status_of(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

child_process::child_process(const char* program, const folder& where, run_limits limits) {
  int to_child[2];
  int from_child[2];
  // Close-on-exec drops the child's spare pipe ends, while the dup2 copies stay open. Holding its
  // own writing end, the program would never see its input end.
  if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  ::signal(SIGPIPE, SIG_IGN);
  // Made before the fork: the child only calls what is safe there.
  const std::string start_folder = (where.path() / limits.start_in).string();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(to_child[0], STDIN_FILENO);
    ::dup2(from_child[1], STDOUT_FILENO);
    start_child(program, where, start_folder, limits);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  input_ = to_child[1];
  from_child_ = from_child[0];
  // A write never waits for room: a program blocked on its output while we
  // push a long script would otherwise wait for us as we wait for it.
  ::fcntl(input_, F_SETFL, O_NONBLOCK);
}

child_process::~child_process() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  close_input();
  if (from_child_ >= 0) ::close(from_child_);
}

void child_process::send(std::string_view input) {
  std::size_t sent = 0;
  while (sent < input.size()) {
    // Once gather has set from_child_ to -1, poll skips that entry.
    pollfd fds[2] = {{from_child_, POLLIN, 0}, {input_, POLLOUT, 0}};
    // Gives up quietly after 20 seconds without an event; the rest of the input stays unsent.
    if (::poll(fds, 2, 20000) <= 0) return;
    if (fds[0].revents & (POLLIN | POLLHUP)) gather(0);
    if (fds[1].revents & (POLLERR | POLLHUP)) return;
    if (fds[1].revents & POLLOUT) {
      ssize_t n = ::write(input_, input.data() + sent, input.size() - sent);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }
}

void child_process::close_input() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

void child_process::signal(int number) { ::kill(pid_, number); }

bool child_process::output_pipe_full() const { return tarvik::testing::pipe_full(from_child_); }

void child_process::gather(int wait_ms) {
  pollfd fd{from_child_, POLLIN, 0};
  while (from_child_ >= 0 && ::poll(&fd, 1, wait_ms) > 0) {
    char chunk[4096];
    ssize_t n = ::read(from_child_, chunk, sizeof chunk);
    if (n <= 0) {
      ::close(from_child_);
      from_child_ = -1;
      return;
    }
    output_.append(chunk, static_cast<std::size_t>(n));
    // Only the first chunk is waited for; after it, just what is already there is taken.
    wait_ms = 0;
  }
}

// The limit counts rounds of up to about 10 ms: 0 looks once, 300 gives 31 rounds. -1 leaves the
// child running, to be waited for again.
int child_process::wait(int limit_ms) {
  for (int waited = 0; waited <= limit_ms; waited += 10) {
    if (from_child_ >= 0) {
      gather(10);
    } else {
      ::usleep(10000);
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The reaped pid may be reused, so the destructor must not kill it.
      pid_ = -1;
      gather(0);
      return status_of(status);
    }
  }
  return -1;
}

run_result run_binary(const char* program, const folder& where, std::string_view input,
                      run_limits limits) {
  child_process child(program, where, limits);
  child.send(input);
  child.close_input();
  run_result result;
  result.status = child.wait();
  result.output = child.output();
  return result;
}

// Waits until the program's output holds `text`.
bool wait_for_output(child_process& child, const std::string& text) {
  for (int i = 0; i < 2000; ++i) {
    if (child.output().find(text) != std::string::npos) return true;
    child.gather(5);
  }
  return false;
}

// Whether an unprivileged user may start the program where it lies.
bool others_can_run(const std::filesystem::path& program) {
  namespace fs = std::filesystem;
  if ((fs::status(program).permissions() & fs::perms::others_exec) == fs::perms::none) return false;
  for (fs::path dir = program.parent_path(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    if ((fs::status(dir).permissions() & fs::perms::others_exec) == fs::perms::none) return false;
  }
  return true;
}

// In "x\r\ny\r\ncls\r\n" the line ends are at 1 and 4, so "cls\r\n" from 6 is returned. An
// unfinished header gives an empty string, as does a header alone.
std::string after_header(const std::string& file) {
  std::size_t first = file.find("\r\n");
  if (first == std::string::npos) return {};
  std::size_t second = file.find("\r\n", first + 2);
  if (second == std::string::npos) return {};
  return file.substr(second + 2);
}

}  // namespace scripted
