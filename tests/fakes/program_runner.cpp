#include "fakes/program_runner.h"


#include "support/console/console.h"
#include "fakes/host_files_in.h"
#include "support/runtime/run_program.h"

namespace tarvik::testing {

program_result run_program_in(const temp_folder& folder, scripted_keyboard& keys,
                              void (*body)(), const char* module_name, run_options options) {
  memory_display screen_out;
  fixed_clock clock(options.time);
  std::unique_ptr<host_files> files = host_files_in(folder.path());
  // Every run starts from a blank screen, as a fresh terminal would show.
  the_console().screen = text_screen{};
  program_result result;
  result.status = run_program(module_name,
                              {screen_out, keys, clock, *files, options.consoles, options.consoles},
                              body);
  result.plain = screen_out.plain;
  result.screen = the_console().screen;
  result.bells = screen_out.bells;
  result.paused_milliseconds = clock.paused_milliseconds;
  return result;
}

}  // namespace tarvik::testing
