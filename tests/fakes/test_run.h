#pragma once
// A run-time over a test's devices, installed while it lives: a fixture
// member instead of resetting the console, the file table and the devices
// one by one. It starts as a run does: colours 7 on 0, a blank screen, no
// file open.
#include "support/runtime/run_time.h"

namespace tarvik::testing {

class test_run {
 public:
  explicit test_run(const run_devices& devices = {}) : run_(devices), installed_(run_) {}

  run_time& run() { return run_; }
  // A fresh console over the same devices, as at a run's start.
  void fresh_console() { run_.console = console_state{}; }

 private:
  run_time run_;
  run_time_scope installed_;
};

inline run_devices console_devices(display& screen_out, keyboard& keys, clock_source& clock) {
  run_devices devices;
  devices.screen_out = &screen_out;
  devices.keys = &keys;
  devices.clock = &clock;
  return devices;
}

}  // namespace tarvik::testing
