#pragma once
// Runs a real program with its standard input and output on pipes, in a
// fresh folder, and gives back what it wrote and how it ended.
#include <filesystem>

#include "fakes/temp_folder.h"
#include <string>
#include <sys/types.h>

namespace scripted {

struct run_result {
  int status = -1;  // exit status, or 128 + the signal that killed it
  std::string output;
};

using folder = tarvik::testing::temp_folder;

struct run_limits {
  long file_size_limit = -1;  // bytes a file may grow to (RLIMIT_FSIZE), -1: none
  bool as_nobody = false;     // run as an unprivileged user when started as root
  bool input_closed = false;  // start with no standard input at all
  // Started by /bin/sh as `<shell_prefix> program`, for instance
  // "trap '' HUP; exec" or "exec nohup"; nullptr: started directly.
  const char* shell_prefix = nullptr;
  // Started in this folder below the test's folder instead of in it.
  std::string start_in = {};
  // A process group of its own, so that a stop acts even where the test's
  // own group is orphaned (the kernel drops SIGTSTP there).
  bool own_process_group = false;
  // A library loaded first (LD_PRELOAD), and one variable it reads ("NAME=value").
  const char* preload = nullptr;
  const char* preload_setting = nullptr;
};

run_result run_binary(const char* program, const folder& where, std::string_view input,
                      run_limits limits = {});

// A program that runs while the test acts on it.
class child_process {
 public:
  child_process(const char* program, const folder& where, run_limits limits = {});
  ~child_process();
  child_process(const child_process&) = delete;
  child_process& operator=(const child_process&) = delete;

  void send(std::string_view input);  // all of it, blocking
  void close_input();
  void signal(int number);
  // Waits for the end, gathering output; status as in run_result, -1 at the limit.
  int wait(int limit_ms = 20000);
  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }
  // Takes in what the program wrote, waiting up to `wait_ms` for the first byte.
  void gather(int wait_ms);
  // Whether the pipe of its output is full: a program that writes more now
  // waits for a reader.
  bool output_pipe_full() const;

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int from_child_ = -1;
  std::string output_;
};

// Waits until the program's output holds `text`.
bool wait_for_output(child_process& child, const std::string& text);

// Whether an unprivileged user may start the program where it lies.
bool others_can_run(const std::filesystem::path& program);

// The two header lines the generator starts every file with, for a file
// whose second line is not checked: returns the bytes after them.
std::string after_header(const std::string& file);

}  // namespace scripted
