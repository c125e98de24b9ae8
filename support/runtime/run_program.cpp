#include "support/runtime/run_program.h"

#include <string>

#include "support/console/console.h"
#include "support/errors/run_time_error.h"
#include "support/files/text_files.h"
#include "support/platform/clock.h"
#include "support/platform/keyboard.h"
#include "support/platform/text_screen.h"
#include "support/runtime/run_time.h"

namespace tarvik {
namespace {

void write_report(std::string_view module_name, const program_end& error) {
  end_line();
  write_text(error_message(error.error_number));
  write_text(" in ");
  write_text("module ");
  write_text(module_name);
  write_text(" at address ");
  write_text(error.address);
  end_line();
}

// Returns the signal that cut the wait short, or 0.
int key_wait() {
  keyboard& keys = the_keyboard();
  end_line();
  write_text("Hit any key to return to system");
  present_screen();
  the_clock().pause_milliseconds(key_wait_pause_milliseconds);
  keys.discard_typed_ahead();
  key k = keys.read_key();
  // Ctrl-C at a terminal in its line mode is a key here like any other.
  int signal_number = k.kind == key_kind::signal && !take_break_signal(k.code) ? k.code : 0;
  keys.discard_typed_ahead();
  end_line();
  return signal_number;
}

}  // namespace

int run_program(std::string_view module_name, const run_devices& devices, void (*body)()) {
  run_time run(devices);
  run_time_scope installed(run);
  // The devices every run needs, checked before it starts.
  display& screen_out = the_display();
  keyboard& keys = the_keyboard();
  the_clock();
  the_host_files();

  program_end ending;
  try {
    body();
  } catch (const program_end& end) {
    ending = end;
  }

  int status = 0;
  // The error report and the break end wait for a key before the end.
  bool wait_for_key = false;
  // The first error reported, the one that ended the run; 0 for none.
  int ending_error = 0;
  std::string ending_file;
  // Closing the files can fail in its turn (a full disk takes the last
  // buffer); that failure is an error of its own, reported, and closing goes
  // on with the files that are left.
  for (;;) {
    try {
      switch (ending.kind) {
        case end_kind::normal:
          status = 0;
          break;
        case end_kind::error:
          abandon_file_statement();
          write_report(module_name, ending);
          if (ending_error == 0) {
            ending_error = ending.error_number;
            ending_file = ending.file;
          }
          status = error_exit_status;
          wait_for_key = true;
          break;
        case end_kind::break_key:
          keys.discard_typed_ahead();
          write_text("*Break*");
          status = 0;
          wait_for_key = true;
          break;
        case end_kind::signal:
          status = signal_exit_status(ending.signal_number);
          wait_for_key = false;
          break;
      }
      close_files();
      break;
    } catch (const program_end& failure) {
      ending = failure;
    }
  }

  bool from_outside = ending.kind == end_kind::signal;
  // While a window too small for the screen shows its notice (where the
  // break keys are the way out), nothing could show the key wait: the end
  // comes at once.
  if (wait_for_key && devices.stdin_is_console && devices.stdout_is_console &&
      screen_out.screen_shown()) {
    if (int signal_number = key_wait()) {
      status = signal_exit_status(signal_number);
      from_outside = true;
    }
  }
  // An end from outside in the middle of a line leaves the shell on a row
  // of its own. A transcript gets no line end that nobody asked for.
  if (from_outside && the_console().screen.cursor_column != 1) {
    if (devices.stdout_is_console) {
      end_line();
    } else {
      end_echoed_line();
    }
  }
  // The display shows the last screen itself as it puts the terminal back.
  screen_out.restore(the_console().screen);
  // After the output is out, so that the line comes last wherever both go.
  if (ending_error != 0 && !devices.stdout_is_console && devices.error_line) {
    devices.error_line(std::string(module_name) + ": " + std::string(error_message(ending_error)) +
                       (ending_file.empty() ? "" : ": " + ending_file) + " (error " +
                       std::to_string(ending_error) + ")");
  }
  return status;
}

}  // namespace tarvik
