#pragma once
// The one wait of the program. Every wait of the devices goes through here (a
// key, a line of redirected input, a transfer on a pipe or device, a pause, an
// output that takes nothing) on everything at once: the keyboard's terminal,
// the file, the signals and a deadline. So a signal, a resize or the break key
// is noticed wherever the program happens to wait. What every wait checks
// first is written once below (wait()); a host only blocks (block()): poll()
// on POSIX, WaitForMultipleObjects on Windows.
//
// A wait only reports: it calls nobody up. A resize, the blink's turn, keys
// typed while only the break is watched for and a stop from outside are
// events returned to the one who asked, which acts on them. The keyboard's
// own waits take the typed bytes themselves and hand a resize and the
// blink's turn to the presenter as keys. Every other wait (the files', a
// pause, an output nobody reads) goes through wait_reacting(), which hands
// typed bytes and a stop to react(): the reactions that the run's start
// installed (the keyboard takes the bytes, the presenter puts the window
// back and takes it again), the stop itself carried out between them.
#include <chrono>
#include <cstdint>
#include <optional>

#include "support/platform/host_files.h"

namespace tarvik {

// A handle of the host's own, as its waits block on it: a file descriptor on
// POSIX, a Win32 HANDLE on Windows.
#ifdef _WIN32
using native_handle = void*;
#else
using native_handle = int;
#endif

enum class wait_event : std::uint8_t {
  input_ready,  // the keyboard's terminal has bytes, or went away
  file_ready,   // the file can be read or written, or failed (the transfer tells)
  resized,      // the window changed size (or was taken back after a stop): show it anew
  blink_due,    // the blink's turn that the display asked for is due (blink_at)
  signal,       // a signal that ends the program arrived: signal_number tells which
  break_typed,  // the break key is among the keys typed and not yet read
  // Bytes came while the wait watched only for the break key: the keyboard
  // is to take them (they wait as keys typed ahead), and the wait goes on.
  keys_typed,
  // A stop from outside (SIGTSTP) is asked for: the window is put back, the
  // program stopped (react()) and the window taken again once continued.
  stop,
  continued,  // continued after a stop that was not the program's own: the window is taken again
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
  // (keys held while the screen cannot be shown).
  bool keyboard_hangup = false;
  bool break_key = false;  // the break key typed ends the wait
  std::optional<native_handle> file;
  file_direction direction = file_direction::read;
  // None: no limit. Now (or earlier): look, and do not block.
  std::optional<clock::time_point> deadline;
  // A resize ends the wait: only the keyboard's waits, whose reader hands it
  // to the presenter. Any other wait leaves it for the next of those, or for
  // the display to take before it draws.
  bool resizes = false;
  // A stop from outside (SIGTSTP) ends the wait, to be carried out. An
  // output wait leaves it for later: the display is the one writing.
  bool stops = true;
  // The blink's turn (blink_at) ends the wait: only the waits for keys,
  // whose reader hands it to the presenter.
  bool blinks = false;

  // The waits there are: for a key (until the Esc deadline), to see whether
  // one is there, for a file, and for a transfer or a look that the break
  // key may end.
  static wait_request for_keys(std::optional<clock::time_point> until) {
    wait_request request;
    request.keyboard_input = true;
    request.deadline = until;
    request.resizes = true;
    request.blinks = true;
    return request;
  }
  // A look for keys leaves a resize and the blink to the display.
  static wait_request look_for_keys() {
    wait_request request = for_keys(clock::now());
    request.resizes = false;
    request.blinks = false;
    return request;
  }
  // Keys held unread while the screen cannot be shown: only a signal, a
  // resize, a hang-up or the break key ends the wait (bytes typed end it
  // too, to be taken to look for it, and wait as keys typed ahead).
  static wait_request keys_held() {
    wait_request request;
    request.keyboard_hangup = true;
    request.break_key = true;
    request.resizes = true;
    return request;
  }
  static wait_request for_file(native_handle handle, file_direction direction) {
    wait_request request;
    request.file = handle;
    request.direction = direction;
    return request;
  }
  // Until the output can take bytes again, or a signal ends the program.
  static wait_request for_output(native_handle handle) {
    wait_request request = for_file(handle, file_direction::write);
    request.stops = false;
    return request;
  }
  static wait_request for_transfer(native_handle handle, file_direction direction) {
    wait_request request = for_file(handle, direction);
    request.break_key = true;
    return request;
  }
  // A pause before trying again for a lock that another program holds;
  // the break key and a stop act as at a prompt.
  static wait_request for_retry(clock::time_point until) {
    wait_request request;
    request.break_key = true;
    request.deadline = until;
    return request;
  }
  // Until a reader takes output that the display is not writing itself (a
  // transcript on a pipe nobody reads): the break key and a stop act as at
  // a prompt.
  static wait_request for_unread_output(native_handle handle) {
    wait_request request = for_file(handle, file_direction::write);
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

// What a wait asks of the keyboard of the terminal while one exists.
class typed_keys {
 public:
  // Whether the keys taken and not yet read hold the break key.
  virtual bool break_held() const = 0;
  // The terminal went away: its input is no longer waited for.
  virtual bool gone() const = 0;

 protected:
  ~typed_keys() = default;
};

// What the events of a wait do for the waits that have no keyboard or
// display of their own (wait_reacting()): one place, installed by the run's
// start, which owns the keyboard and the display.
class wait_reactions {
 public:
  // keys_typed: the keyboard takes the bytes that are there.
  virtual void take_typed() = 0;
  // stop: the window is put back as at an end before the program stops,
  // and taken again once it is continued (continued: only taken again); the
  // waiter then reports a resize, and the screen is painted anew.
  virtual void leave_for_stop() = 0;
  virtual void back_after_stop() = 0;

 protected:
  ~wait_reactions() = default;
};

class waiter {
 public:
  using clock = wait_request::clock;
  virtual ~waiter() = default;

  // Blocks until one of the requested sources is ready, a signal arrives, a
  // resize comes (where the request takes resizes), keys are typed or a
  // stop is asked for (where it watches for them) or the deadline passes,
  // and reports which. A signal that arrived earlier is reported at once.
  // Nothing is acted on here: keys_typed, stop and continued are the
  // caller's to act on (react()) before it waits again.
  wait_outcome wait(const wait_request& request);

  // Acts on keys_typed, stop or continued through the installed reactions;
  // a stop is carried out between them (the program stops until it is
  // continued, and the window then counts as resized). Any other event is
  // left alone.
  void react(wait_event event);
  static bool is_reaction(wait_event event) {
    return event == wait_event::keys_typed || event == wait_event::stop ||
           event == wait_event::continued;
  }
  // The wait of a caller with no keyboard or display of its own: what
  // react() acts on is acted on, and the wait asked again, until anything
  // else ends it.
  wait_outcome wait_reacting(const wait_request& request);

  // A plain sleep: no key is read meanwhile. A signal that ends the program
  // ends it; the program acts on it at its next wait.
  void pause(std::chrono::milliseconds length);

  // Without waiting: the signal that ends the program once one arrived, else 0.
  virtual int ending_signal() = 0;
  // SIGINT was taken as the break key (Ctrl-C at a terminal in its line
  // mode): it no longer ends the waits, so that the key wait after the
  // break waits for its line.
  virtual void forget_break_signal() {}
  // Without waiting: whether the window was resized since a wait or this
  // call last reported it (the display asks before it draws).
  bool take_resize() { return take_host_resize(); }

  // When the display's blinking cells next turn (none: nothing blinks): a
  // wait for keys then reports blink_due. The display tells it after each
  // frame; nothing is called at that time, the wait only ends.
  void blink_at(std::optional<clock::time_point> when) { blink_at_ = when; }

  // The keyboard of the terminal while it exists (nullptr: none).
  void watch_keys(typed_keys* keys) { keys_ = keys; }
  // What react() does while the run's devices exist (nullptr: none; a stop
  // is still carried out). The keys watched are taken through these alone.
  void install_reactions(wait_reactions* reactions) { reactions_ = reactions; }

 protected:
  // What the host's block watches of the keyboard's terminal.
  enum class key_watch : std::uint8_t {
    none,
    hangup,  // only its loss; its bytes stay unread
    bytes,   // its bytes, and its loss
  };
  struct block_plan {
    key_watch keys = key_watch::none;
    std::optional<native_handle> file;
    file_direction direction = file_direction::read;
    std::optional<clock::time_point> deadline;
    // The deadline is the display's alone (the blink's turn): until a key
    // comes the program has nothing else to do.
    bool display_deadline_only = false;
  };
  // How one block ended.
  enum class blocked : std::uint8_t {
    keys,  // the keyboard's terminal has bytes, or went away
    // Keys came that the plan did not watch the bytes for (the Windows
    // console's Ctrl-Break): the keyboard is to take them.
    typed,
    file,       // the file is ready, or failed
    woken,      // something was recorded (a signal, an end): look again
    timed_out,  // the time given passed (it may be a step of a longer wait)
    failed,     // the wait itself failed: the read or transfer tells why
  };

  // Blocks once on what `plan` names, a wake-up for the recorded signals or
  // ends, and the deadline.
  virtual blocked block(const block_plan& plan) = 0;
  // Whether the window was resized since the last call.
  virtual bool take_host_resize() = 0;
  // A stop from outside asked for since the last call (stop), or the
  // program continued after a stop not its own (continued); none elsewhere.
  virtual std::optional<wait_event> take_stop() { return std::nullopt; }
  // Stops the program as a stop from outside does; returns once it is
  // continued (POSIX).
  virtual void stop_until_continued() {}

  // The time left until `deadline`, at most a minute (a deadline far off is
  // reached in steps); nothing: no deadline.
  static std::optional<std::chrono::milliseconds> time_left(
      const std::optional<clock::time_point>& deadline);
  typed_keys* watched_keys() const { return keys_; }

 private:
  typed_keys* keys_ = nullptr;
  wait_reactions* reactions_ = nullptr;
  std::optional<clock::time_point> blink_at_;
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
