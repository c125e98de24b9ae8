#pragma once
// The one wait of the program. Whatever blocks (a key, a line of redirected
// input, a transfer on a pipe or device) waits here, on everything at once:
// the keyboard's terminal, the file, the signals and a deadline. So a signal,
// a resize or the break key is noticed wherever the program happens to wait,
// and a host has one place to implement: poll() on POSIX, and what
// WaitForMultipleObjects does on Windows. Handles are the host's own and
// opaque here.
#include <chrono>
#include <cstdint>
#include <optional>

#include "support/platform/host_files.h"

namespace tarvik {

enum class wait_event : std::uint8_t {
  input_ready,  // the keyboard's terminal has bytes, or went away
  file_ready,   // the file can be read or written, or failed (the transfer tells)
  resized,      // the terminal changed size; the screen has been shown anew
  signal,       // a signal that ends the program arrived: signal_number tells which
  break_typed,  // the break key is among the keys typed and not yet read
  timed_out,
};

struct wait_outcome {
  wait_event event = wait_event::timed_out;
  int signal_number = 0;
};

enum class file_direction : std::uint8_t { read, write };

struct wait_request {
  using clock = std::chrono::steady_clock;
  bool keyboard_input = false;  // the keyboard's bytes end the wait
  // The keyboard's terminal going away ends the wait, its bytes left unread
  // (keys held while the terminal is too small).
  bool keyboard_hangup = false;
  bool break_key = false;       // the break key typed ends the wait
  std::optional<host_handle> file;
  file_direction direction = file_direction::read;
  // None: no limit. Now (or earlier): look, and do not block.
  std::optional<clock::time_point> deadline;
  // A resize ends the wait (the display told first). An output wait leaves
  // it for later: the display is the one writing.
  bool resizes = true;

  // The waits there are: for a key (until the Esc deadline), to see whether
  // one is there, for a file, and for a transfer or a look that the break
  // key may end.
  static wait_request for_keys(std::optional<clock::time_point> until) {
    wait_request request;
    request.keyboard_input = true;
    request.deadline = until;
    return request;
  }
  static wait_request look_for_keys() { return for_keys(clock::now()); }
  // Keys held unread: only a signal, a resize or a hang-up ends the wait.
  static wait_request keys_held() {
    wait_request request;
    request.keyboard_hangup = true;
    return request;
  }
  static wait_request for_file(host_handle handle, file_direction direction) {
    wait_request request;
    request.file = handle;
    request.direction = direction;
    return request;
  }
  // Until the output can take bytes again, or a signal ends the program.
  static wait_request for_output(host_handle handle) {
    wait_request request = for_file(handle, file_direction::write);
    request.resizes = false;
    return request;
  }
  static wait_request for_transfer(host_handle handle, file_direction direction) {
    wait_request request = for_file(handle, direction);
    request.break_key = true;
    return request;
  }
  static wait_request look_for_break() {
    wait_request request;
    request.break_key = true;
    request.deadline = clock::now();
    return request;
  }
};

// The keyboard's side of the waits: a wait that watches for the break hands
// it the terminal's bytes, which stay typed ahead.
class typed_keys {
 public:
  // Takes the bytes that are there; called only when some are.
  virtual void take_typed() = 0;
  // Whether the keys taken and not yet read hold the break key.
  virtual bool break_held() const = 0;
  // The terminal went away: its input is no longer waited for.
  virtual bool gone() const = 0;

 protected:
  ~typed_keys() = default;
};

// The display of the terminal: told when its size changed during a wait, so
// that the screen is shown anew while no present() would come, and of stops.
class resize_listener {
 public:
  virtual void terminal_resized() = 0;
  // A stop from outside (SIGTSTP): the terminal goes back to the shell's
  // mode before the program stops.
  virtual void terminal_leaving() {}
  // Continued (SIGCONT): raw mode again, and the whole screen drawn anew.
  virtual void terminal_back() {}

 protected:
  ~resize_listener() = default;
};

class waiter {
 public:
  virtual ~waiter() = default;

  // Blocks until one of the requested sources is ready, a signal arrives,
  // the terminal is resized (its listener told first) or the deadline passes.
  // A stop from outside is carried out inside the wait: the listener puts
  // the terminal back, the program stops, and once continued the listener
  // takes it again and the wait reports a resize (the screen was redrawn).
  // A signal that arrived earlier is reported at once.
  virtual wait_outcome wait(const wait_request& request) = 0;

  // Without waiting: the signal that ends the program once one arrived, else 0.
  virtual int ending_signal() = 0;
  // SIGINT was taken as the break key (Ctrl-C at a terminal in its line
  // mode): it no longer ends the waits, so that the key wait after the
  // break waits for its line.
  virtual void forget_break_signal() {}
  // Without waiting: whether the terminal was resized since a wait or this
  // call last reported it (a present asks before it draws).
  virtual bool take_resize() = 0;

  // The keyboard and the display of the terminal while they exist (nullptr: none).
  virtual void watch_keys(typed_keys* keys) = 0;
  virtual void tell_resizes(resize_listener* listener) = 0;
};

// How a wait during a transfer on a pipe or device ends the transfer: the
// break key breaks it off; a signal that ends the program cuts it short
// (the file layer tells SIGINT typed at a terminal in its line mode, the
// break key there, from one sent from outside); anything else lets it go on.
inline host_failure transfer_failure(const wait_outcome& outcome) {
  switch (outcome.event) {
    case wait_event::signal:
      return host_failure::interrupted;
    case wait_event::break_typed:
      return host_failure::broken_off;
    default:
      return host_failure::none;
  }
}

}  // namespace tarvik
