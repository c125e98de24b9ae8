#pragma once
// The one display policy of every host, over the host's screen_device:
//  - Until the program first clears the screen, the window keeps what it
//    shows and the output goes on below it as plain lines (an error before
//    the first clear is reported under the shell's last lines, not on a
//    wiped screen). The first clear claims the window for the screen.
//  - A window smaller than the screen gets a notice instead, and keys wait
//    unread until it is large enough again (presented_keyboard).
//  - A resize shows the last frame again, as no present() would come while
//    a key is awaited.
//  - On a device that cannot blink, the presenter turns the blinking cells
//    itself: hidden and shown in turns of blink_half_period while a key is
//    awaited (the keyboard reports each turn due), with no turn at all while
//    nothing blinks. Where motion is to be reduced (asked at each turn)
//    they stay shown.
//  - The end is restored once; nothing is shown after it.
#include <optional>
#include <string>
#include <vector>

#include "support/platform/screen_device.h"
#include "support/platform/text_screen.h"
#include "support/platform/waiter.h"

namespace tarvik {

// The smallest window the screen is shown in: 80 x 24 is enough (the
// default of most terminal windows and of a detached GNU screen), as row 25
// is only ever blank or the key labels; there it is left out.
inline constexpr window_size least_window{screen_columns, scroll_rows};
// Whether the screen fits `size` (a window that cannot tell its size is
// taken to fit).
bool screen_fits(const std::optional<window_size>& size);
// Where the screen goes in a window that it fits: rows 1 to 25, or 1 to 24
// in a window of 24 rows; the top-left cells of a larger one.
screen_area screen_area_in(const std::optional<window_size>& size);
// The notice in a window too small for the screen, centred in it and cut to
// it: what is needed, and how to go on (a larger window, or Ctrl-C to leave).
std::vector<placed_text> too_small_notice(window_size size, std::string_view window_word);

class presenter : public display {
 public:
  // The device and the waiter stay the caller's. The waiter is asked for the
  // resizes seen while no key was awaited.
  presenter(screen_device& device, waiter& waits);

  void text_written(std::string_view text) override;
  void line_ended() override;
  void present(const text_screen& screen) override;
  void bell() override;
  void restore(const text_screen& screen) override;

  // The notice shows instead of the screen: keys wait unread, the break
  // keys aside, which end the program at once.
  bool keys_held() const { return claimed_ && !fits_ && !restored_; }
  // Nothing of the screen shows while the notice does: a key wait would ask
  // for a key that nobody is told of.
  bool screen_shown() const override { return !keys_held(); }
  // A resize came (or the window should be measured again): the last frame
  // is shown anew where the window changed.
  void window_resized();
  // The same for a resize that a wait left for later; false when none came.
  bool take_resize();

  // The blink's turn is due (a wait for keys reported it): the blinking
  // cells are drawn hidden or shown again.
  void blink_turn();

  // A stop from outside: the device puts the window back, and takes it again.
  void leave_for_stop() { device_.leave_for_stop(); }
  void back_after_stop() { device_.back_after_stop(); }

 private:
  bool claim(const text_screen& screen);
  bool any_plain() const;
  // Whether the screen fits the window as last measured; where it does, the
  // device is told where it goes.
  void fit();
  // The window measured again; true when its picture is no longer known.
  bool measure(bool told);
  void remember(const text_screen& screen);
  // The last frame, or the notice where it does not fit.
  void show();
  // The last frame as the device is to draw it: with the blinking cells in
  // their background colour in the blink's hidden turn.
  const text_screen& frame_to_draw();
  // When the blink next turns, told to the waiter: none while nothing
  // blinks, the screen is not shown, or the device blinks by itself.
  void plan_blink();

  screen_device& device_;
  waiter& waits_;
  std::optional<window_size> size_;
  bool fits_ = true;
  bool notice_shown_ = false;
  bool claimed_ = false;
  bool restored_ = false;
  // Plain output not yet sent, before the screen is claimed: a line end
  // between each two.
  std::vector<std::string> before_claim_{std::string()};
  text_screen last_frame_;     // what the last present() showed, for a repaint
  bool blink_hidden_ = false;  // the hidden turn of the blink shows
  std::optional<waiter::clock::time_point> next_blink_;
  text_screen blink_frame_;  // the last frame in the hidden turn
};

// The keyboard the program reads at a window: the host's keys, with the
// resizes among them shown by the presenter, and no key read while the
// notice shows.
class presented_keyboard : public keyboard {
 public:
  // Both stay the caller's.
  presented_keyboard(window_keyboard& keys, presenter& screen) : keys_(keys), screen_(screen) {}

  key read_key() override;
  bool key_waiting() override;
  void discard_typed_ahead() override { keys_.discard_typed_ahead(); }

 private:
  window_keyboard& keys_;
  presenter& screen_;
};

}  // namespace tarvik
