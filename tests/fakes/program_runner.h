#pragma once
// Runs a whole program in-process over fakes and a real temporary folder.
#include <optional>
#include <string>
#include <vector>

#include "fakes/fixed_clock.h"
#include "fakes/memory_display.h"
#include "fakes/scripted_keyboard.h"
#include "fakes/temp_folder.h"
#include "support/platform/text_screen.h"

namespace tarvik::testing {

struct program_result {
  int status = -1;
  std::string plain;   // what a plain-text standard output received
  text_screen screen;  // the last screen
  int bells = 0;
  int paused_milliseconds = 0;
  std::size_t handles_left = 0;          // host files still open after the run
  std::vector<std::string> error_lines;  // written to a standard error of its own
};

struct run_options {
  bool consoles = false;  // standard input and output are the console
  time_of_day time = {};
  std::optional<std::size_t> write_room = std::nullopt;  // bytes the disk takes before it is full
};

program_result run_program_in(const temp_folder& folder, scripted_keyboard& keys, void (*body)(),
                              const char* module_name = "tarvgen", run_options options = {});

}  // namespace tarvik::testing
