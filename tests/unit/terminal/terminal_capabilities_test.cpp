// What terminfo says the terminals the kit meets can do. The entries are
// Debian's (ncurses-base, and ncurses-term for xterm-direct).
#include "support/platform/terminal/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

struct capabilities_case {
  const char* term;
  const char* colorterm;
  terminal_capabilities expected;
};

std::string describe(const terminal_capabilities& c) {
  return std::string("cup ") + (c.cursor_addressing ? "yes" : "no") + ", bce " +
         (c.background_colour_erase ? "yes" : "no") + ", ich " +
         (c.insert_characters ? "yes" : "no") + ", dch " + (c.delete_characters ? "yes" : "no") +
         ", 24-bit " + (c.true_colour ? "yes" : "no");
}

constexpr terminal_capabilities with(bool cup, bool bce, bool ich, bool dch, bool rgb) {
  return {cup, bce, ich, dch, rgb};
}

const std::vector<capabilities_case> cases = {
    {"xterm-256color", "", with(true, true, true, true, false)},
    {"xterm-256color", "truecolor", with(true, true, true, true, true)},
    {"xterm-256color", "24bit", with(true, true, true, true, true)},
    {"xterm-256color", "yes", with(true, true, true, true, false)},
    {"xterm-direct", "", with(true, true, true, true, true)},  // its RGB flag
    {"linux", "", with(true, true, true, true, false)},
    // The multiplexers' entries have no background colour erase.
    {"screen", "", with(true, false, true, true, false)},
    // GNU screen drops 24-bit colours whatever the outer terminal's COLORTERM.
    {"screen", "truecolor", with(true, false, true, true, false)},
    {"screen.xterm-256color", "24bit", with(true, false, true, true, false)},
    {"screen-256color", "truecolor", with(true, false, true, true, false)},
    {"screen-bce", "truecolor", with(true, true, true, true, false)},
    {"tmux-256color", "truecolor", with(true, false, true, true, true)},
    {"vt100", "", with(true, false, false, false, false)},
    // No cursor addressing: nothing else counts.
    {"dumb", "truecolor", terminal_capabilities::none()},
    {"no-such-terminal-here", "truecolor", terminal_capabilities::none()},
    {"", "", terminal_capabilities::none()},
};

TEST(terminal_capabilities, as_terminfo_has_them) {
  for (const capabilities_case& row : cases) {
    const terminal_capabilities found = read_terminal_capabilities(row.term, row.colorterm);
    EXPECT_EQ(found, row.expected)
        << "TERM=" << row.term << " COLORTERM=" << row.colorterm << ": " << describe(found);
  }
}

// Without any terminfo database (an empty root): xterm's forms, the
// multiplexers without background colour erase. The database is found on
// this machine, so these are asked directly; the static programs' tests
// run them where there is none (tests/release/linux_tarball_test.sh).
TEST(terminal_capabilities, without_a_database_are_xterms_forms) {
  const std::vector<capabilities_case> built_in = {
      {"xterm-256color", "", with(true, true, true, true, false)},
      {"xterm-kitty", "truecolor", with(true, true, true, true, true)},
      {"linux", "", with(true, true, true, true, false)},
      {"screen.xterm-256color", "truecolor", with(true, false, true, true, false)},
      {"tmux-256color", "24bit", with(true, false, true, true, true)},
  };
  for (const capabilities_case& row : built_in) {
    const terminal_capabilities found = built_in_capabilities(row.term, row.colorterm);
    EXPECT_EQ(found, row.expected)
        << "TERM=" << row.term << " COLORTERM=" << row.colorterm << ": " << describe(found);
  }
}

}  // namespace
}  // namespace tarvik
