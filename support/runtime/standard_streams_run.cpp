/*
 * The devices argument is this function's own copy, so setting error_line leaves the caller's
 * untouched; the keyboard behind keys must outlive run_program for the last discard.
 */
#include "support/console/console.h"
#include "support/platform/keyboard.h"
#include "support/platform/standard_error.h"
#include "support/runtime/run_program.h"

namespace tarvik {

int run_at_standard_streams(std::string_view module_name, run_devices devices, void (*body)()) {
  if (standard_error_apart_from_output()) devices.error_line = write_standard_error_line;
  const int status = run_program(module_name, devices, body);
  if (devices.stdin_is_console) devices.keys->discard_typed_ahead();
  return status;
}

}  // namespace tarvik
