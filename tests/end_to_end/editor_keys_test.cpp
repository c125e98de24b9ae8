// The line editor's keys as a terminal sends them (libvterm encodes each key
// as xterm does), typed at the "? " of a "var" command, whose reply goes into
// the file alone: what the screen shows, where the cursor waits and in which
// shape, the bells, and the line the file gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "end_to_end/harness.h"

namespace tarvik {
namespace {

using namespace testing;

std::string trimmed_row(const emulator& screen, int row) {
  std::string text = screen.row_text(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// One thing the user does: type a text, or press a key with modifiers.
struct step {
  std::string text;
  VTermKey key = VTERM_KEY_NONE;
  VTermModifier modifiers = VTERM_MOD_NONE;
};

step text(std::string t) { return {std::move(t)}; }
step press(VTermKey k) { return {{}, k}; }
step ctrl(VTermKey k) { return {{}, k, VTERM_MOD_CTRL}; }
step function_key(int n) { return {{}, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n))}; }

std::vector<step> all_function_keys() {
  std::vector<step> keys;
  for (int n = 1; n <= 12; ++n) keys.push_back(function_key(n));
  return keys;
}

std::vector<step> join(std::initializer_list<std::vector<step>> parts) {
  std::vector<step> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

constexpr int underline = VTERM_PROP_CURSORSHAPE_UNDERLINE;
constexpr int block = VTERM_PROP_CURSORSHAPE_BLOCK;  // the half block's stand-in

struct editor_case {
  const char* name;
  std::vector<step> steps;
  const char* line;  // on the screen behind "? " and in the file
  int position;      // edit_position afterwards: the cursor is on its cell
  int cursor_shape;  // underline in overwrite mode, block in insert mode
  int bells;
};

// clang-format off
const std::vector<editor_case> editor_cases = {
    {"Ctrl-Left to the start of the word before",
     {text("alpha beta"), ctrl(VTERM_KEY_LEFT), text("X")}, "alpha Xeta", 7, underline, 0},
    {"Ctrl-Left twice, over the separator",
     {text("alpha; beta"), ctrl(VTERM_KEY_LEFT), ctrl(VTERM_KEY_LEFT)}, "alpha; beta", 0,
     underline, 0},
    {"Ctrl-Right to the start of the next word",
     {text("alpha beta gamma"), press(VTERM_KEY_HOME), ctrl(VTERM_KEY_RIGHT), text("X")},
     "alpha Xeta gamma", 7, underline, 0},
    {"Home, then typing overwrites",
     {text("world"), press(VTERM_KEY_HOME), text("W")}, "World", 1, underline, 0},
    {"End after Home", {text("abc"), press(VTERM_KEY_HOME), press(VTERM_KEY_END), text("d")},
     "abcd", 4, underline, 0},
    {"Left twice and overwrite",
     {text("abc"), press(VTERM_KEY_LEFT), press(VTERM_KEY_LEFT), text("X")}, "aXc", 2, underline,
     0},
    {"Right at the end types a blank",
     {text("ab"), press(VTERM_KEY_RIGHT), text("c")}, "ab c", 4, underline, 0},
    {"Ins inserts and shows the block",
     {text("abcdef"), press(VTERM_KEY_HOME), press(VTERM_KEY_INS), text("XY")}, "XYabcdef", 2,
     block, 0},
    {"insert mode stays on through Del",
     {text("abcdef"), press(VTERM_KEY_HOME), press(VTERM_KEY_INS), press(VTERM_KEY_DEL),
      text("X")},
     "Xbcdef", 1, block, 0},
    {"Ins twice is overwrite again",
     {text("abc"), press(VTERM_KEY_HOME), press(VTERM_KEY_INS), press(VTERM_KEY_INS), text("X")},
     "Xbc", 1, underline, 0},
    {"Left ends insert mode",
     {text("abc"), press(VTERM_KEY_INS), press(VTERM_KEY_LEFT), text("X")}, "abX", 3, underline,
     0},
    {"Del twice at the start",
     {text("abcdef"), press(VTERM_KEY_HOME), press(VTERM_KEY_DEL), press(VTERM_KEY_DEL)}, "cdef",
     0, underline, 0},
    {"Backspace in the middle",
     {text("abcd"), press(VTERM_KEY_LEFT), press(VTERM_KEY_BACKSPACE)}, "abd", 2, underline, 0},
    {"Backspace at the start deletes the first character",
     {text("abc"), press(VTERM_KEY_HOME), press(VTERM_KEY_BACKSPACE)}, "bc", 0, underline, 0},
    {"Ctrl-End deletes to the end",
     {text("abcdef"), press(VTERM_KEY_HOME), press(VTERM_KEY_RIGHT), press(VTERM_KEY_RIGHT),
      ctrl(VTERM_KEY_END)},
     "ab", 2, underline, 0},
    {"Tab to the next multiple of 8", {text("abc"), press(VTERM_KEY_TAB), text("x")},
     "abc     x", 9, underline, 0},
    {"Esc erases the line", {text("abc"), press(VTERM_KEY_ESCAPE), text("xyz")}, "xyz", 3,
     underline, 0},
    {"F1 to F12 change nothing, insert mode included",
     join({{text("abc"), press(VTERM_KEY_HOME), press(VTERM_KEY_INS)}, all_function_keys(),
           {text("X")}}),
     "Xabc", 1, block, 0},
    {"Up, Down, PgUp and PgDn are refused with the bell",
     {text("abc"), press(VTERM_KEY_LEFT), press(VTERM_KEY_UP), press(VTERM_KEY_DOWN),
      press(VTERM_KEY_PAGEUP), press(VTERM_KEY_PAGEDOWN)},
     "abc", 2, underline, 4},
};
// clang-format on

// tarvgen in a folder of its own, at the "? " of a "var" command on row 2.
class var_prompt {
 public:
  bool start() {
    if (!session.wait_for_text(4, "File name? ")) return false;
    session.enter("OUT.BAS");
    if (!session.wait_for_cursor(1, 1)) return false;
    session.enter("var");
    return session.wait_for_cursor(2, 3);
  }

  const emulator& screen() const { return session.screen(); }
  void take(const step& s) {
    if (!s.text.empty()) {
      session.type(s.text);
      return;
    }
    // A lone Esc is told from the start of a sequence by the pause behind
    // it: what follows must wait until the erased line is drawn, and so the
    // text before it must have been drawn first.
    const bool escape = s.key == VTERM_KEY_ESCAPE;
    if (escape) {
      EXPECT_TRUE(session.wait_until([](const emulator& e) { return trimmed_row(e, 2) != "?"; }));
    }
    session.press(s.key, s.modifiers);
    if (escape) {
      EXPECT_TRUE(session.wait_until([](const emulator& e) { return trimmed_row(e, 2) == "?"; }))
          << "Esc did not erase: " << screen().row_text(2);
    }
  }
  std::string file_lines() const {
    const std::string bytes = read_file_bytes(folder.path() / "OUT.BAS").value_or("");
    const std::size_t second = bytes.find("\r\n", bytes.find("\r\n") + 2);
    return second == std::string::npos ? "(no header) " + bytes : bytes.substr(second + 2);
  }

  temp_folder folder;
  terminal_session session{TARVGEN_PATH, folder.path()};
};

TEST(editor_keys, the_prompt_waits_with_the_underline_cursor) {
  var_prompt p;
  ASSERT_TRUE(p.start()) << p.session.output();
  EXPECT_EQ(p.screen().cursor_shape(), underline);
}

// One program per case: the case's keys, then Enter.
TEST(editor_keys, each_key_on_the_screen_and_in_the_file) {
  for (const editor_case& c : editor_cases) {
    SCOPED_TRACE(c.name);
    var_prompt p;
    ASSERT_TRUE(p.start()) << p.session.output();
    const int bells_before = p.screen().bells();
    for (const step& s : c.steps) p.take(s);

    const std::string shown = std::string("? ") + c.line;
    const int column = 3 + c.position;
    EXPECT_TRUE(p.session.wait_until(
        [&](const emulator& e) {
          return trimmed_row(e, 2) == shown && e.cursor_visible() && e.cursor_column() == column;
        },
        5s))
        << "row 2 shows \"" << trimmed_row(p.screen(), 2) << "\", cursor on column "
        << p.screen().cursor_column();
    ASSERT_TRUE(p.session.settle());
    EXPECT_EQ(trimmed_row(p.screen(), 2), shown);
    EXPECT_EQ(p.screen().cursor_row(), 2);
    EXPECT_EQ(p.screen().cursor_column(), column);
    EXPECT_EQ(p.screen().cursor_shape(), c.cursor_shape);
    EXPECT_EQ(p.screen().bells() - bells_before, c.bells);

    p.session.press(VTERM_KEY_ENTER);
    EXPECT_TRUE(p.session.wait_for_cursor(3, 1))
        << "Enter takes the line wherever the cursor stands";
    EXPECT_EQ(p.file_lines(), std::string(c.line) + "\r\n");
  }
}

TEST(editor_keys, function_keys_send_nothing_to_the_terminal) {
  var_prompt p;
  ASSERT_TRUE(p.start()) << p.session.output();
  p.session.type("abc");
  p.session.press(VTERM_KEY_LEFT);
  ASSERT_TRUE(p.session.wait_for_cursor(2, 5));
  ASSERT_TRUE(p.session.settle());
  const std::size_t bytes_before = p.session.output().size();
  const int bells_before = p.screen().bells();
  for (const step& s : all_function_keys()) p.take(s);
  ASSERT_TRUE(p.session.settle(300ms));
  EXPECT_EQ(p.session.output().size(), bytes_before)
      << "sent: " << p.session.output().substr(bytes_before);
  EXPECT_EQ(p.screen().bells(), bells_before);
  EXPECT_EQ(trimmed_row(p.screen(), 2), "? abc");
  EXPECT_TRUE(p.session.wait_for_cursor(2, 5));
  // The keys were taken (not left to spoil the line): typing goes on there.
  p.session.type("X");
  EXPECT_TRUE(p.session.wait_until([](const emulator& e) { return trimmed_row(e, 2) == "? abX"; }))
      << p.screen().row_text(2);
}

}  // namespace
}  // namespace tarvik
