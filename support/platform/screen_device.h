#pragma once
// What a host gives the presenter (support/platform/presenter.h): a device
// that only shows (cells, the cursor, plain lines, a notice) and measures its
// window, and a keyboard that tells of the window's resizes among its keys.
// The decisions (when the screen is claimed, when it cannot be shown, what is
// shown again after a resize) are the presenter's.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "support/platform/keyboard.h"
#include "support/platform/text_screen.h"

namespace tarvik {

struct window_size {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const window_size&, const window_size&) = default;
};

// The part of a window that shows the screen, as the presenter decides it:
// the top-left 80 columns of `rows` rows, 25 or (in a window of 24 rows) 24,
// with row 25 left out. The rest of a larger window stays its own: what the
// shell showed there is never cleared or scrolled.
struct screen_area {
  int rows = screen_rows;
  window_size window{screen_columns, screen_rows};
  // The window is the area and no more: one erase of it clears the screen.
  bool whole_window() const { return window.columns == screen_columns && window.rows == rows; }
  friend bool operator==(const screen_area&, const screen_area&) = default;
};

// Who turns the blinking cells (attribute bit 7).
enum class blink_drawing : std::uint8_t {
  by_device,     // the window blinks them itself (a terminal's SGR 5)
  by_presenter,  // it cannot (the Windows console, xterm.js): the presenter
                 // redraws them hidden and shown in turns
  steady,        // motion is to be reduced: they are shown, never hidden
};

// A line of ASCII text at its place in the window, counted from 1.
struct placed_text {
  int row = 1;
  int column = 1;
  std::string text;
};

// The plain lines written before the screen is claimed, in CP437: a line end
// between each two.
using plain_lines = std::span<const std::string>;

class screen_device {
 public:
  // What the window is called in the notice ("terminal", "window").
  virtual std::string_view window_word() const = 0;
  // Who turns the blinking cells. A frame drawn on a device that cannot
  // blink has them as the presenter's turn shows them (in their background
  // colour where hidden); their attribute keeps the blink bit either way.
  virtual blink_drawing blink() const { return blink_drawing::by_device; }

  // The window's size now (nothing when it cannot tell), and whether what it
  // shows can no longer be trusted: `told` says that a resize was told (a
  // terminal may have redrawn anything then); a device that can compare
  // finds out for itself.
  struct window_look {
    std::optional<window_size> size;
    bool changed = false;
  };
  virtual window_look look_at_window(bool told) = 0;
  // Where the screen goes in the window from now on (told whenever the
  // window is measured and the screen fits it): only those cells are drawn,
  // blanked and scrolled.
  virtual void fit_screen(const screen_area& area) = 0;
  // What the window shows is unknown: the next frame paints every cell;
  // where the screen fits, the window is blanked in `blank` first.
  virtual void forget_picture(std::uint8_t blank, bool fits) = 0;

  // Plain lines below what the window showed, sent at once.
  virtual void write_plain(plain_lines lines) = 0;
  // The program cleared the screen for the first time: the window is the
  // screen's from now on, blank in `clear_attribute` where it fits.
  virtual void claim(std::uint8_t clear_attribute, bool fits) = 0;
  // Brings the window from what it shows to `frame`. The frame stays as it
  // is until the next draw (it is the presenter's copy of the last frame),
  // so a device that redraws on its own (the console's blink) may use it.
  virtual void draw(const text_screen& frame) = 0;
  // In place of the screen: the window erased, the cursor hidden, `lines`
  // at their places.
  virtual void show_notice(std::span<const placed_text> lines) = 0;
  virtual void bell() = 0;

  // The program ends, once: `frame` is shown with the cursor visible, or
  // (nullptr) what the window shows stays; the colours and modes found at
  // start come back.
  virtual void finish(const text_screen* frame) = 0;
  // The same before the screen was claimed: `lines` written first.
  virtual void finish_plain(plain_lines lines) = 0;

  // A stop from outside (POSIX): the window is put back as at an end before
  // the program stops, and taken again once it is continued (a resize then
  // shows the screen anew). A window that needs nothing for it does nothing.
  virtual void leave_for_stop() {}
  virtual void back_after_stop() {}

  virtual ~screen_device() = default;
};

// A keyboard of the window the presenter shows. Its read_key() also returns
// key_kind::resized when a wait saw the window resized; key_waiting() looks
// past a resize and leaves it for the presenter to take.
class window_keyboard : public keyboard {
 public:
  // While the screen cannot be shown: waits with the keys left unread until
  // a resize (or a moment at which the window should be measured again:
  // key_kind::resized), a signal, or the loss of the terminal
  // (end_of_input). With `block` false only looks; nothing when nothing
  // came.
  virtual std::optional<key> wait_with_keys_held(bool block) = 0;
  // Takes what the host has typed meanwhile (a wait elsewhere saw it come
  // while it watched for the break): it waits as keys typed ahead. A
  // keyboard that no other wait watches has nothing to take.
  virtual void take_typed() {}
};

}  // namespace tarvik
