#pragma once
// What the terminal can do beyond the xterm sequences every terminal here
// understands, read from the terminfo database (ncurses' libtinfo) rather
// than guessed from its name.
#include <string_view>

#include "support/platform/screen_device.h"

namespace tarvik {

struct terminal_capabilities {
  // The cursor can be put anywhere (terminfo's cup). Without it (TERM=dumb,
  // a TERM the database lacks) the screen is no screen: the plain text path serves.
  bool cursor_addressing = true;
  // Erased cells take the current background (bce). GNU screen and tmux's
  // entries have none: their erased cells show the terminal's own background.
  bool background_colour_erase = true;
  // Insert and delete character (ich/ich1, dch/dch1) in the CSI n @ and
  // CSI n P forms.
  bool insert_characters = false;
  bool delete_characters = false;
  // 24-bit colour: COLORTERM=truecolor or 24bit (not under GNU screen), or
  // terminfo's RGB or Tc.
  bool true_colour = false;
  // Who turns the blinking cells: every terminal here draws SGR 5 but the
  // page's (xterm.js), whose cells the presenter redraws.
  blink_drawing blink = blink_drawing::by_device;
  // Where the presenter blinks: whether motion is to be reduced now (the
  // cells then stay shown), asked at each turn; none: never.
  bool (*motion_reduced)() = nullptr;

  // The default (above) is what every xterm-like terminal has. none() is a
  // terminal that has nothing beyond plain text, not even the cursor
  // placing: what a dumb or unknown terminal, or a standard stream that is
  // no terminal at all, gets.
  static constexpr terminal_capabilities none() {
    return {.cursor_addressing = false, .background_colour_erase = false};
  }
  friend bool operator==(const terminal_capabilities&, const terminal_capabilities&) = default;
};

// What a terminal is taken to do where no terminfo database is found at
// all (an empty root, a container, the static programs on a system without
// one): xterm's forms, which every terminal here takes, with insert and
// delete characters; no background colour erase under the multiplexers'
// names (screen*, tmux*); 24-bit colour as COLORTERM says, not under GNU
// screen.
terminal_capabilities built_in_capabilities(std::string_view term, std::string_view colorterm);

// What the terminal called `term` (TERM) can do; `colorterm` is COLORTERM. An
// empty name, "dumb" and a name the database lacks get none(); where there
// is no database, built_in_capabilities(). Uses the
// process's terminfo state while it runs: call it at start, not from two
// threads.
terminal_capabilities read_terminal_capabilities(std::string_view term, std::string_view colorterm);

// The same for this process's TERM and COLORTERM.
terminal_capabilities terminal_capabilities_from_environment();

}  // namespace tarvik
