#pragma once
// The terminal device: its mode, its size, reading its bytes, writing a
// frame. Waiting for its bytes is the waiter's (support/platform/waiter.h).
#include <cstddef>
#include <optional>
#include <string_view>
#include <termios.h>

namespace tarvik {

struct terminal_size {
  int columns = 0;
  int rows = 0;
};

class tty {
 public:
  // Reads `input_fd`, writes `output_fd`; opens nothing and closes nothing.
  explicit tty(int input_fd = 0, int output_fd = 1) : input_fd_(input_fd), output_fd_(output_fd) {}
  ~tty() { restore_mode(); }
  tty(const tty&) = delete;
  tty& operator=(const tty&) = delete;

  // Raw mode on the input terminal (or on the output terminal when the input
  // is not one): no echo, no line editing, no signal keys (Ctrl-C, Ctrl-Z,
  // Ctrl-\ arrive as bytes), no flow control (Ctrl-S, Ctrl-Q too), no CR-to-LF,
  // and no output processing (the renderer's bytes go out unchanged, so a LF
  // is a LF). On the output terminal alone the signal keys stay as they were.
  // The exact former mode is kept. False when neither is a terminal.
  bool enter_raw_mode();
  // Puts back the mode found by enter_raw_mode, once; waits for the output to
  // drain first so that the last frame is shown in raw mode.
  void restore_mode();

  // The size of the output terminal; nothing when it cannot tell.
  std::optional<terminal_size> size() const;

  // Reads what is there (call when the waiter saw it readable); 0 when nothing came.
  // An end of file or EIO means the terminal went away: gone() from then on.
  std::size_t read_some(char* buffer, std::size_t capacity);
  bool gone() const { return gone_; }

  // Writes all of `bytes`, in one write() unless the kernel takes less.
  // A terminal that went away drops the output silently: its loss ends the
  // program through the keyboard.
  void write_all(std::string_view bytes);

  // Drops what was typed and not yet read.
  void discard_input();

 private:
  int input_fd_;
  int output_fd_;
  int mode_fd_ = -1;  // the terminal whose mode was changed
  termios saved_{};
  bool gone_ = false;
};

}  // namespace tarvik
