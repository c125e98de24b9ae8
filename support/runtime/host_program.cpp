#include "support/runtime/host_program.h"

#include <climits>
#include <memory>
#include <string>
#include <unistd.h>

#include "support/platform/host/line_input.h"
#include "support/platform/host/plain_output.h"
#include "support/platform/host/posix_files.h"
#include "support/platform/host/signals.h"
#include "support/platform/host/system_clock.h"
#include "support/runtime/run_program.h"

namespace tarvik {

int run_on_host(std::string_view module_name, void (*body)()) {
  const bool stdin_is_console = ::isatty(STDIN_FILENO) == 1;
  const bool stdout_is_console = ::isatty(STDOUT_FILENO) == 1;

  char folder[PATH_MAX];
  std::string start_folder = ::getcwd(folder, sizeof folder) ? folder : ".";

  install_signal_recording();
  posix_files files(start_folder);
  system_clock clock;
  std::unique_ptr<display> screen_out = std::make_unique<plain_output>(STDOUT_FILENO);
  std::unique_ptr<keyboard> keys = std::make_unique<line_input>(STDIN_FILENO);

  const int status = run_program(module_name,
                                 {*screen_out, *keys, clock, files, stdin_is_console, stdout_is_console},
                                 body);
  screen_out.reset();
  keys.reset();
  restore_signal_handling();
  return status;
}

}  // namespace tarvik
