// The terminal classes in a real pseudo-terminal, through a small probe
// program (terminal_probe.cpp): raw mode and its restoring, keys through the
// line discipline, the Esc timeout in real time, resizes and signals.
#include <gtest/gtest.h>

#include <csignal>

#include "end_to_end/harness.h"
#include "fakes/key_text.h"
#include "support/platform/keyboard.h"

namespace tarvik {
namespace {

using namespace testing;

// Cuts the row to its first `length` bytes, so a test compares only the start and ignores the
// blanks that fill the rest.
std::string row_start(const emulator& screen, int row, std::size_t length) {
  return screen.row_text(row).substr(0, length);
}

// Each test gets a fresh probe process in a folder of its own, so one that ends the program leaves
// nothing behind for the next.
class probe : public ::testing::Test {
 protected:
  // The probe enters raw mode before it draws, so once its text shows, bytes sent to it no longer
  // meet the line mode.
  void SetUp() override {
    ASSERT_TRUE(session.wait_for_text(1, "probe ready")) << session.output();
    ASSERT_TRUE(session.settle());
  }
  // Sends `bytes` and waits for row 2 to name `expected`.
  void expect_key(const std::string& name, const std::string& bytes, const key& expected) {
    session.send_bytes(bytes);
    const std::string line = key_text(expected);
    // The blank after the name keeps a longer name with the same start from matching. Row 2 holds
    // the last name until another key is read, so two calls in a row must expect different keys,
    // or the second passes at once.
    EXPECT_TRUE(session.wait_until(
        [&](const emulator& screen) { return row_start(screen, 2, line.size() + 1) == line + " "; },
        2s))
        << name << ": row 2 shows " << session.screen().row_text(2);
  }

  // Declared before the session, so it is destroyed after it.
  temp_folder folder;
  terminal_session session{TERMINAL_PROBE_PATH, folder.path()};
};

TEST_F(probe, runs_in_raw_mode_and_puts_the_modes_back) {
  const termios raw = session.modes();
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);

  const emulator& screen = session.screen();
  // The probe draws with attribute 0x1A: PC background 1 is ANSI 4, and foreground 10 is 2 + 8 =
  // 10 in both orders.
  EXPECT_EQ(screen.background(25, 80), 4) << "the whole screen blue";
  EXPECT_EQ(screen.foreground(1, 1), 10);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(screen.cursor_row(), 3);

  session.type("q");
  const auto end = session.wait_exit();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
  EXPECT_TRUE(session.screen().cursor_visible());
  // The probe moves the cursor from row 3 to row 4 just before it restores the terminal.
  EXPECT_EQ(session.screen().cursor_row(), 4);
  EXPECT_EQ(row_start(session.screen(), 1, 11), "probe ready") << "the last screen stays";
  EXPECT_FALSE(session.screen().used_alternate_screen());
}

TEST_F(probe, keys_pass_the_line_discipline_untouched) {
  expect_key("Ctrl-C is a key, not a signal", "\x03", key::character(3));
  expect_key("Ctrl-Z", "\x1a", key::character(26));
  expect_key("Ctrl-S", "\x13", key::character(19));
  expect_key("Ctrl-backslash", "\x1c", key::character(28));
  expect_key("Enter stays CR", "\r", key::character(13));
  expect_key("Ctrl-Left", "\x1b[1;5D", key::special(extended_key::ctrl_left));
  // Esc also begins sequences such as the one above; waiting for its name here keeps the next
  // bytes from joining it.
  expect_key("a lone Esc, after its timeout", "\x1b", key::character(27));
  // The two bytes are U+00E9, which is 130 in code page 437.
  expect_key("UTF-8", "\xC3\xA9", key::character(130));
  session.type("b");
  EXPECT_TRUE(session.wait_until([](const emulator& screen) { return screen.bells() == 1; }, 2s));
}

TEST_F(probe, a_resize_repaints_and_a_small_terminal_gets_a_notice) {
  session.resize(20, 60);
  // The notice starts at half the height, 20 / 2 = 10. No key is sent in this test, so notice and
  // repaint must follow from the resize alone.
  EXPECT_TRUE(session.wait_for_text(10, "Tarvik needs a terminal of 80 x 24;")) << session.output();
  EXPECT_TRUE(session.wait_for_text(11, "this one is 60 x 20."));
  EXPECT_TRUE(session.wait_for_text(12, "Make it larger, or press Ctrl-C to leave."));

  session.resize(25, 80);
  EXPECT_TRUE(session.wait_for_text(1, "probe ready"));
  ASSERT_TRUE(session.settle());
  EXPECT_EQ(session.screen().background(25, 80), 4);
  EXPECT_EQ(session.screen().cursor_row(), 3);
  EXPECT_TRUE(session.screen().cursor_visible());
}

TEST(probe_signals, sigterm_and_sighup_end_the_wait_and_the_modes_come_back) {
  for (int number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    temp_folder other_folder;
    terminal_session other{TERMINAL_PROBE_PATH, other_folder.path()};
    ASSERT_TRUE(other.wait_for_text(1, "probe ready"));
    other.send_signal(number);
    const auto end = other.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited);
    // SIGTERM gives 128 + 15 = 143 and SIGHUP 128 + 1 = 129, as ordinary exit codes.
    EXPECT_EQ(end->status, 128 + number);
    EXPECT_TRUE(same_modes(other.modes(), other.initial_modes()));
    EXPECT_TRUE(other.screen().cursor_visible());
  }
}

TEST_F(probe, a_terminal_that_goes_away_ends_the_program) {
  session.hang_up();
  const auto end = session.wait_exit();
  ASSERT_TRUE(end);
  ASSERT_TRUE(end->exited);
  // The kernel sends SIGHUP along with the hangup; whichever is seen first
  // ends the wait.
  EXPECT_TRUE(end->status == 128 + SIGHUP || end->status == 3) << end->status;
}

}  // namespace
}  // namespace tarvik
