#include "support/platform/terminal/terminal_capabilities.h"

#include <cstdlib>
#include <string>

#include <term.h>

namespace tarvik {
namespace {

// tigetstr gives nullptr for an absent string and (char*)-1 for a name that
// is no string capability.
std::string string_capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool flag(const char* name) { return tigetflag(name) > 0; }

// The renderer sends the xterm forms CSI n @ and CSI n P; an entry whose
// insert or delete is something else (an insert mode, say) does not count.
// Padding ($<5>) at the end is left out.
bool csi_form_ending_in(std::string value, char final_byte) {
  if (const auto padding = value.rfind("$<");
      padding != std::string::npos && value.ends_with('>')) {
    value.erase(padding);
  }
  return value.size() >= 3 && value.starts_with("\x1b[") && value.back() == final_byte;
}

// GNU screen (TERM screen, screen.* or one of its screen-* entries such as
// screen-bce) drops 24-bit colours, and the whole screen shows in the
// default colours; COLORTERM there is the outer terminal's, come in from
// outside.
bool under_gnu_screen(std::string_view term) {
  return term == "screen" || term.starts_with("screen.") || term.starts_with("screen-");
}

}  // namespace

terminal_capabilities built_in_capabilities(std::string_view term, std::string_view colorterm) {
  terminal_capabilities built_in;
  built_in.insert_characters = true;
  built_in.delete_characters = true;
  if (under_gnu_screen(term) || term == "tmux" || term.starts_with("tmux-")) {
    built_in.background_colour_erase = false;
  }
  built_in.true_colour = (colorterm == "truecolor" || colorterm == "24bit") &&
                         !under_gnu_screen(term);
  return built_in;
}

terminal_capabilities read_terminal_capabilities(std::string_view term,
                                                 std::string_view colorterm) {
  const terminal_capabilities none = terminal_capabilities::none();
  if (term.empty() || term == "dumb") return none;

  TERMINAL* const saved = cur_term;
  int status = 0;
  // No file descriptor: only the database entry is wanted, not the tty. 0 is
  // curses' OK (curses.h, which names it, is not wanted here).
  if (setupterm(std::string(term).c_str(), -1, &status) != 0) {
    set_curterm(saved);
    // -1: no database anywhere (libtinfo looks in $TERMINFO, ~/.terminfo,
    // /etc/terminfo, /lib/terminfo and /usr/share/terminfo, as the usual
    // distributions keep it, and in $TERMINFO_DIRS). A database without
    // the name is an unknown terminal.
    return status == -1 ? built_in_capabilities(term, colorterm) : none;
  }
  terminal_capabilities found = none;
  found.cursor_addressing = !string_capability("cup").empty();
  if (found.cursor_addressing) {
    found.background_colour_erase = flag("bce");
    found.insert_characters = csi_form_ending_in(string_capability("ich"), '@') ||
                              csi_form_ending_in(string_capability("ich1"), '@');
    found.delete_characters = csi_form_ending_in(string_capability("dch"), 'P') ||
                              csi_form_ending_in(string_capability("dch1"), 'P');
    const bool said = (colorterm == "truecolor" || colorterm == "24bit") && !under_gnu_screen(term);
    found.true_colour = said || flag("RGB") || flag("Tc");
  }
  TERMINAL* const ours = cur_term;
  set_curterm(saved);
  del_curterm(ours);
  return found;
}

terminal_capabilities terminal_capabilities_from_environment() {
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  return read_terminal_capabilities(term ? term : "", colorterm ? colorterm : "");
}

}  // namespace tarvik
