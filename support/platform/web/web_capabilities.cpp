// What the page's terminal (xterm.js) can do, fixed: a browser has no
// terminfo database, and the terminal is always the same one. Compiled in
// place of terminal_capabilities.cpp in the web build.
#include <emscripten.h>

#include "support/platform/terminal/terminal_capabilities.h"

namespace tarvik {
namespace {

// Whether the page asks for reduced motion: its host object
// (Module.tarvikHost, see host_library.js) has reduceMotion true. Read at
// each turn of the blink, so that the page may change it during a run.
EM_JS(int, page_reduces_motion, (), {
  var host = Module['tarvikHost'];
  return host && host['reduceMotion'] ? 1 : 0;
});

bool motion_reduced() { return page_reduces_motion() != 0; }

// xterm.js places the cursor, erases in the current background, and has the
// CSI n @ and CSI n P forms. Its 24-bit colour is not needed: the page's
// palette holds the PC's sixteen colours. It draws no blink: the presenter
// redraws the blinking cells, or shows them steadily where the page
// reduces motion.
constexpr terminal_capabilities xterm_js{.insert_characters = true,
                                         .delete_characters = true,
                                         .blink = blink_drawing::by_presenter,
                                         .motion_reduced = motion_reduced};

}  // namespace

terminal_capabilities read_terminal_capabilities(std::string_view, std::string_view) {
  return xterm_js;
}

terminal_capabilities terminal_capabilities_from_environment() { return xterm_js; }

}  // namespace tarvik
