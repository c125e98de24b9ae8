#pragma once
// One start for every host. What a host's start measured and made (its
// waiter, files and clock; the window's screen device and keyboard where
// there is a window) becomes the run's devices here, in the same way on
// every host: the presenter over the screen device and the keys through it,
// the plain transcript, lines where no window takes the keys. The object
// owns them all and ends them in order, and is the one place where what the
// waits report is acted on for the waits that have no keyboard or display
// of their own (the files', a pause, a transcript nobody reads).
#include <memory>
#include <string_view>

#include "support/platform/clock.h"
#include "support/platform/host_files.h"
#include "support/platform/keyboard.h"
#include "support/platform/line_input.h"
#include "support/platform/presenter.h"
#include "support/platform/screen_device.h"
#include "support/platform/text_screen.h"
#include "support/platform/waiter.h"

namespace tarvik {

// What a host's start measured and made for a run. The waiter, files and
// clock stay the host's and outlive the run's devices.
struct host_devices {
  host_devices(waiter& waits_in, host_files& files_in, clock_source& clock_in, bool stdin_console,
               bool stdout_console)
      : waits(waits_in),
        files(files_in),
        clock(clock_in),
        stdin_is_console(stdin_console),
        stdout_is_console(stdout_console) {}

  waiter& waits;
  host_files& files;
  clock_source& clock;
  bool stdin_is_console = false;
  bool stdout_is_console = false;
  // The window the screen shows in; none: the standard output gets plain text.
  std::unique_ptr<screen_device> screen;
  // The window's keys; none: lines from the standard input.
  std::unique_ptr<window_keyboard> window_keys;
  // The window is the keyboard's terminal, not the standard output, which
  // gets the plain transcript of the same run (a recorded session).
  bool transcript_too = false;
  // Where the lines come from when no window takes the keys.
  line_source lines;
};

class program_devices : private wait_reactions {
 public:
  explicit program_devices(host_devices made);
  ~program_devices();
  program_devices(const program_devices&) = delete;
  program_devices& operator=(const program_devices&) = delete;

  // The program, from its start to its exit status (run_at_standard_streams).
  int run(std::string_view module_name, void (*body)());

 private:
  // The reactions: the typed bytes to the window's keyboard, a stop to the
  // presenter.
  void take_typed() override;
  void leave_for_stop() override;
  void back_after_stop() override;

  waiter& waits_;
  host_files& files_;
  clock_source& clock_;
  bool stdin_is_console_;
  bool stdout_is_console_;
  // In the order they are made; they end the other way round: the keys
  // first (the keyboard's mode goes back before the display's last words),
  // the screen device last.
  std::unique_ptr<screen_device> screen_;
  std::unique_ptr<presenter> presenter_;
  std::unique_ptr<window_keyboard> window_keys_;
  std::unique_ptr<display> transcript_;
  std::unique_ptr<display> recorded_;
  std::unique_ptr<keyboard> keys_;
  display* screen_out_ = nullptr;
};

}  // namespace tarvik
