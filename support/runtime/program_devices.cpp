#include "support/runtime/program_devices.h"

#include "support/console/console.h"
#include "support/platform/plain_output.h"
#include "support/platform/recorded_session_display.h"
#include "support/runtime/run_program.h"

namespace tarvik {
namespace {

// The process's own standard streams.
constexpr int standard_input = 0;
constexpr int standard_output = 1;

}  // namespace

program_devices::program_devices(host_devices made)
    : waits_(made.waits),
      files_(made.files),
      clock_(made.clock),
      stdin_is_console_(made.stdin_is_console),
      stdout_is_console_(made.stdout_is_console),
      screen_(std::move(made.screen)),
      window_keys_(std::move(made.window_keys)) {
  if (screen_) {
    presenter_ = std::make_unique<presenter>(*screen_, waits_);
    screen_out_ = presenter_.get();
    if (window_keys_) keys_ = std::make_unique<presented_keyboard>(*window_keys_, *presenter_);
    if (made.transcript_too) {
      transcript_ = std::make_unique<plain_output>(standard_output, &waits_);
      recorded_ = std::make_unique<recorded_session_display>(*presenter_, *transcript_);
      screen_out_ = recorded_.get();
    }
  } else {
    // A pipe that stopped reading must not hold the program past an end.
    transcript_ = std::make_unique<plain_output>(standard_output, &waits_);
    screen_out_ = transcript_.get();
  }
  // Lines from a file or pipe; also from a terminal (or console) in its own
  // line mode, which echoes what is typed.
  if (!keys_) keys_ = std::make_unique<line_input>(standard_input, waits_, made.lines);
  waits_.install_reactions(this);
}

program_devices::~program_devices() {
  // The keys end first (the keyboard's mode goes back before the display's
  // last words), while a transcript's last wait can still hand on what is
  // typed meanwhile; the reactions go once the keyboard has.
  keys_.reset();
  recorded_.reset();
  transcript_.reset();
  window_keys_.reset();
  waits_.install_reactions(nullptr);
}

void program_devices::take_typed() {
  if (window_keys_) window_keys_->take_typed();
}

void program_devices::leave_for_stop() {
  if (presenter_) presenter_->leave_for_stop();
}

void program_devices::back_after_stop() {
  if (presenter_) presenter_->back_after_stop();
}

int program_devices::run(std::string_view module_name, void (*body)()) {
  // A recorded session has no key wait: the output is not the terminal.
  return run_at_standard_streams(module_name,
                                 {.screen_out = screen_out_,
                                  .keys = keys_.get(),
                                  .clock = &clock_,
                                  .files = &files_,
                                  .waits = &waits_,
                                  .stdin_is_console = stdin_is_console_,
                                  .stdout_is_console = stdout_is_console_},
                                 body);
}

}  // namespace tarvik
