#pragma once
// The terminal device: its mode, its size, reading its bytes, writing a
// frame. Waiting for its bytes is the waiter's (support/platform/waiter.h).
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>

namespace tarvik {

class waiter;

// Whoever asked the terminal something: told before the mode is put back (an
// end, a stop), it takes the answers still on their way, so that none
// reaches the shell.
class terminal_answers {
 public:
  virtual void take_late_answers() = 0;

 protected:
  ~terminal_answers() = default;
};

struct terminal_size {
  int columns = 0;
  int rows = 0;
};

class tty {
 public:
  // Reads `input_fd`, writes `output_fd`; opens nothing and closes nothing.
  explicit tty(int input_fd = 0, int output_fd = 1) : input_fd_(input_fd), output_fd_(output_fd) {}
  ~tty();
  tty(const tty&) = delete;
  tty& operator=(const tty&) = delete;

  // Output that the terminal stops taking waits through `waits` (nullptr:
  // blocks), so that an ending signal gives it up instead of hanging.
  void wait_with(waiter* waits) { waits_ = waits; }
  // Told before every restore of the mode (nullptr: nobody).
  void expect_answers_for(terminal_answers* asker) { answers_ = asker; }

  // Raw mode on the input terminal (or on the output terminal when the input
  // is not one): no echo, no line editing, no signal keys (Ctrl-C, Ctrl-Z,
  // Ctrl-\ arrive as bytes), no flow control (Ctrl-S, Ctrl-Q too), no CR-to-LF,
  // and no output processing (the renderer's bytes go out unchanged, so a LF
  // is a LF). On the output terminal alone the signal keys stay as they were.
  // The exact former mode is kept. False when neither is a terminal or the
  // terminal refuses (a background job whose shell has gone): errno tells why.
  // Keys typed before (while the shell or make still ran) stay typed, and
  // the line feed that the former mode made of their Enter reads as Enter.
  bool enter_raw_mode();
  // Puts back the mode found by enter_raw_mode, once: the keyboard modes
  // switched off first, the keys typed and not yet read dropped (none reaches
  // the shell), and the output drained so that the last frame is shown in
  // raw mode (not waited for when the output stopped taking bytes).
  void restore_mode();

  // A keyboard mode the program switched on (the kitty protocol's push,
  // modifyOtherKeys): `off` is sent before every restore, `on` again when
  // raw mode is taken again after a stop.
  void add_keyboard_mode(std::string_view on, std::string_view off);

  // A stop from outside: the mode put back as at an end. Then, continued,
  // raw mode and the keyboard modes again; false when the terminal refuses.
  void leave_for_stop() { restore_mode(); }
  bool take_back_after_stop();

  // The size of the output terminal; nothing when it cannot tell.
  std::optional<terminal_size> size() const;

  // Reads what is there (call when the waiter saw it readable); 0 when nothing came.
  // An end of file or EIO means the terminal went away: gone() from then on.
  std::size_t read_some(char* buffer, std::size_t capacity);
  bool gone() const { return gone_; }
  // Reads what comes by `until`, without the waiter: the short wait for late
  // answers at an end, which a signal ending the program does not cut off.
  std::size_t read_within(char* buffer, std::size_t capacity,
                          std::chrono::steady_clock::time_point until);

  // Writes all of `bytes`. A terminal that went away drops the output
  // silently: its loss ends the program through the keyboard. One that
  // stopped taking bytes when a signal ends the program drops the rest.
  void write_all(std::string_view bytes);

  // Drops what was typed and not yet read.
  void discard_input();

 private:
  int input_fd_;
  int output_fd_;
  void count_typed_before();
  // The output terminal opened again, non-blocking, once a waiter is there.
  void open_output_of_its_own();

  waiter* waits_ = nullptr;
  terminal_answers* answers_ = nullptr;
  int mode_fd_ = -1;  // the terminal whose mode was changed
  termios saved_{};
  termios raw_{};
  bool saved_known_ = false;
  bool gone_ = false;
  bool output_abandoned_ = false;
  // The output terminal in a file description of the program's own, which
  // never blocks: its frames go out without a look first, and the blocking
  // mode of the descriptor the shell shares stays as it is. -1: not (yet)
  // opened, or the terminal cannot be opened again; writes look first then.
  int own_output_fd_ = -1;
  bool own_output_tried_ = false;
  // Bytes typed in the former mode and not yet read: their line feeds were
  // Enter.
  std::size_t typed_before_ = 0;
  std::string modes_on_;
  std::string modes_off_;
};

}  // namespace tarvik
