#pragma once
// The run-time object: everything a run keeps (the devices, the console, the
// open file table), in one place instead of program-wide variables. The
// operations the programs call work on the one installed; run_program owns
// one and installs it for the run, and so does a test.
#include "support/files/file_channel.h"

namespace tarvik {

struct run_time : file_run_time {
  run_time() = default;
  explicit run_time(const run_devices& in_use) { devices = in_use; }
};

// Installs a run-time while it lives, and puts back the one it replaced.
class run_time_scope {
 public:
  explicit run_time_scope(run_time& installed) : previous_(install_run_time(&installed)) {}
  ~run_time_scope() { install_run_time(previous_); }
  run_time_scope(const run_time_scope&) = delete;
  run_time_scope& operator=(const run_time_scope&) = delete;

 private:
  console_run_time* previous_;
};

}  // namespace tarvik
