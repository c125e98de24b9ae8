#pragma once
// The run-time object: everything a run keeps (the devices, the console, the
// open file table), in one place instead of program-wide variables. Each
// layer works on its own part of the one installed; run_program owns one and
// installs it for the run, and so does a test.
#include "support/console/console.h"
#include "support/files/file_channel.h"

namespace tarvik {

struct run_time {
  run_time() = default;
  explicit run_time(const run_devices& in_use) : devices(in_use) {}

  run_devices devices;
  console_state console;
  open_file_table files;
};

// Installs a run-time's parts, each with its own layer, while it lives, and
// puts back the ones it replaced.
class run_time_scope {
 public:
  explicit run_time_scope(run_time& installed)
      : previous_console_(install_console_parts({&installed.devices, &installed.console})),
        previous_files_(install_file_table(&installed.files)) {}
  ~run_time_scope() {
    install_file_table(previous_files_);
    install_console_parts(previous_console_);
  }
  run_time_scope(const run_time_scope&) = delete;
  run_time_scope& operator=(const run_time_scope&) = delete;

 private:
  console_parts previous_console_;
  open_file_table* previous_files_;
};

}  // namespace tarvik
