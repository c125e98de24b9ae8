#pragma once
// The waiter on Windows: one WaitForMultipleObjects on the console input
// handle, the control handler's event (ends and Ctrl-Break, see
// console_ends.h) and the file's handle where one can be waited on, until a
// deadline. The blink timer of the display is part of every deadline, so
// that blinking cells turn wherever the program waits. Resizes come as
// console input records: the keyboard that reads them tells the waiter.
#include <chrono>
#include <optional>

#include "support/platform/waiter.h"

namespace tarvik {

// The display's side of the blink: when blinking cells next turn, and their turn.
class blink_timer {
 public:
  virtual std::optional<wait_request::clock::time_point> next_blink() const = 0;
  virtual void blink_tick() = 0;

 protected:
  ~blink_timer() = default;
};

class console_waiter : public waiter {
 public:
  // `console_input` is the keyboard's console input handle; null when the
  // keys come from elsewhere.
  explicit console_waiter(void* console_input = nullptr) : input_(console_input) {}

  // A file given by the standard stream it is (0, 1, 2).
  wait_outcome wait(const wait_request& request) override;
  // A file given by its Win32 handle (the file layer's own files).
  wait_outcome wait_on(const wait_request& request, void* native_file);
  int ending_signal() override;
  bool take_resize() override;
  void watch_keys(typed_keys* keys) override { keys_ = keys; }
  void tell_resizes(resize_listener* listener) override { listener_ = listener; }

  // The keyboard found a resize among the console's input records.
  void console_resized() { resized_ = true; }
  void keep_blinking(blink_timer* timer) { blink_ = timer; }

 private:
  void* input_;
  typed_keys* keys_ = nullptr;
  resize_listener* listener_ = nullptr;
  blink_timer* blink_ = nullptr;
  bool resized_ = false;
};

}  // namespace tarvik
