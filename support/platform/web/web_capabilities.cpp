// What the page's terminal (xterm.js) can do, fixed: a browser has no
// terminfo database, and the terminal is always the same one. Compiled in
// place of terminal_capabilities.cpp in the web build.
#include "support/platform/terminal/terminal_capabilities.h"

namespace tarvik {
namespace {

// xterm.js places the cursor, erases in the current background, and has the
// CSI n @ and CSI n P forms. Its 24-bit colour is not needed: the page's
// palette holds the PC's sixteen colours.
constexpr terminal_capabilities xterm_js{.cursor_addressing = true,
                                         .background_colour_erase = true,
                                         .insert_characters = true,
                                         .delete_characters = true,
                                         .true_colour = false};

}  // namespace

terminal_capabilities read_terminal_capabilities(std::string_view, std::string_view) {
  return xterm_js;
}

terminal_capabilities terminal_capabilities_from_environment() { return xterm_js; }

}  // namespace tarvik
