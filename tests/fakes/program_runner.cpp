/*
 * Runs a program body against in-memory screen and clock fakes and a real folder, then copies what
 * they recorded into one result. The devices point to locals here, so everything to be kept must
 * be copied before returning.
 */
#include "fakes/program_runner.h"

#include "fakes/faulty_host_files.h"
#include "fakes/host_files_in.h"
#include "support/console/console.h"
#include "support/runtime/run_program.h"

namespace tarvik::testing {

program_result run_program_in(const temp_folder& folder, scripted_keyboard& keys, void (*body)(),
                              const char* module_name, run_options options) {
  memory_display screen_out;
  fixed_clock clock(options.time);
  std::unique_ptr<host_files> real_files = host_files_in(folder.path());
  // The wrapper refers to real_files, which must outlive it.
  faulty_host_files files(*real_files);
  if (options.write_room) files.limit_writes(*options.write_room);
  program_result result;
  run_devices devices{.screen_out = &screen_out,
                      .keys = &keys,
                      .clock = &clock,
                      .files = &files,
                      .stdin_is_console = options.consoles,
                      .stdout_is_console = options.consoles};
  // Captures result by reference, so lines are collected while the program runs.
  devices.error_line = [&result](std::string_view line) { result.error_lines.emplace_back(line); };
  result.status = run_program(module_name, devices, body);
  result.plain = screen_out.plain;
  result.screen = screen_out.last_screen;
  result.bells = screen_out.bells;
  result.paused_milliseconds = clock.paused_milliseconds;
  // Counted while the file layer still exists, to expose files the program left open.
  result.handles_left = files.open_handles();
  return result;
}

}  // namespace tarvik::testing
