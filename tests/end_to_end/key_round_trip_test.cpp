// Every key and modifier a terminal (libvterm's keyboard) can encode, decoded
// back into the PC key it stands for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "end_to_end/emulator.h"
#include "support/platform/terminal/key_decoder.h"

namespace tarvik {
namespace {

using testing::emulator;
using namespace std::chrono_literals;

key ch(int code) { return key::character(static_cast<std::uint8_t>(code)); }
key ex(extended_key e) { return key::special(e); }
key alt(int code) { return key::special(extended_key::alt, static_cast<std::uint8_t>(code)); }
const key other = key::special(extended_key::other);

std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b == 0x1b) {
      out += "ESC ";
    } else if (b < 0x20 || b >= 0x7F) {
      out += "\\x" + std::string(1, "0123456789abcdef"[b >> 4]) + "0123456789abcdef"[b & 15] + " ";
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::vector<key> decode(const std::string& bytes) {
  key_decoder decoder;
  const key_decoder::clock::time_point start{};
  decoder.feed(bytes, start);
  std::vector<key> keys;
  while (auto k = decoder.poll(start + 1s)) keys.push_back(*k);
  return keys;
}

void expect_round_trip(const std::string& name, const std::string& bytes, key expected) {
  const std::vector<key> keys = decode(bytes);
  EXPECT_EQ(keys, std::vector<key>{expected})
      << name << " sent as " << printable(bytes) << " decoded to " << keys.size()
      << " keys, first {" << (keys.empty() ? -1 : static_cast<int>(keys[0].kind)) << ", "
      << (keys.empty() ? -1 : keys[0].code) << ", "
      << (keys.empty() ? -1 : static_cast<int>(keys[0].extended)) << "}";
}

// One key with no modifier, Shift, Alt and Ctrl.
struct key_row {
  const char* name;
  VTermKey vterm_key;
  key plain, with_shift, with_alt, with_ctrl;
};

// Shift leaves the cursor and editing keys as they are, Ctrl gives the PC's
// Ctrl keys where it has them, Alt forms are keys the PC names otherwise.
const std::vector<key_row> key_rows = {
    {"Enter", VTERM_KEY_ENTER, ch(13), ch(13), alt(13), ch(10)},
    {"Tab", VTERM_KEY_TAB, ch(9), ex(extended_key::shift_tab), alt(9), other},
    {"Backspace", VTERM_KEY_BACKSPACE, ch(8), ch(8), alt(8), ch(8)},
    {"Esc", VTERM_KEY_ESCAPE, ch(27), ch(27), alt(27), other},
    {"Up", VTERM_KEY_UP, ex(extended_key::up), ex(extended_key::up), other,
     ex(extended_key::ctrl_up)},
    {"Down", VTERM_KEY_DOWN, ex(extended_key::down), ex(extended_key::down), other,
     ex(extended_key::ctrl_down)},
    {"Left", VTERM_KEY_LEFT, ex(extended_key::left), ex(extended_key::left), other,
     ex(extended_key::ctrl_left)},
    {"Right", VTERM_KEY_RIGHT, ex(extended_key::right), ex(extended_key::right), other,
     ex(extended_key::ctrl_right)},
    {"Ins", VTERM_KEY_INS, ex(extended_key::ins), ex(extended_key::ins), other, other},
    {"Del", VTERM_KEY_DEL, ex(extended_key::del), ex(extended_key::del), other, other},
    {"Home", VTERM_KEY_HOME, ex(extended_key::home), ex(extended_key::home), other,
     ex(extended_key::ctrl_home)},
    {"End", VTERM_KEY_END, ex(extended_key::end), ex(extended_key::end), other,
     ex(extended_key::ctrl_end)},
    {"PgUp", VTERM_KEY_PAGEUP, ex(extended_key::page_up), ex(extended_key::page_up), other,
     ex(extended_key::ctrl_page_up)},
    {"PgDn", VTERM_KEY_PAGEDOWN, ex(extended_key::page_down), ex(extended_key::page_down), other,
     ex(extended_key::ctrl_page_down)},
};

TEST(key_round_trip, editing_and_cursor_keys_with_each_modifier) {
  // Normal and application cursor mode: CSI and SS3 forms of the arrows.
  for (const char* mode : {"\x1b[?1l", "\x1b[?1h"}) {
    emulator terminal;
    terminal.feed(mode);
    for (const key_row& row : key_rows) {
      const std::string name = std::string(row.name) + (mode[4] == 'h' ? " (application)" : "");
      expect_round_trip(name, terminal.encode_key(row.vterm_key), row.plain);
      expect_round_trip("Shift-" + name, terminal.encode_key(row.vterm_key, VTERM_MOD_SHIFT),
                        row.with_shift);
      expect_round_trip("Alt-" + name, terminal.encode_key(row.vterm_key, VTERM_MOD_ALT),
                        row.with_alt);
      expect_round_trip("Ctrl-" + name, terminal.encode_key(row.vterm_key, VTERM_MOD_CTRL),
                        row.with_ctrl);
    }
  }
}

TEST(key_round_trip, function_keys_alone_and_modified) {
  emulator terminal;
  for (int n = 1; n <= 12; ++n) {
    const auto vterm_key = static_cast<VTermKey>(VTERM_KEY_FUNCTION(n));
    const std::string name = "F" + std::to_string(n);
    const key plain = ex(static_cast<extended_key>(static_cast<int>(extended_key::f1) + n - 1));
    expect_round_trip(name, terminal.encode_key(vterm_key), plain);
    // Shift-F1 and the like are keys of their own on the PC, which the line
    // editor refuses; they must not pass for the plain key.
    for (VTermModifier modifier : {VTERM_MOD_SHIFT, VTERM_MOD_ALT, VTERM_MOD_CTRL}) {
      expect_round_trip(name + " with modifier " + std::to_string(modifier),
                        terminal.encode_key(vterm_key, modifier), other);
    }
  }
}

TEST(key_round_trip, keypad_in_both_modes) {
  struct keypad_row {
    VTermKey vterm_key;
    char character;
  };
  const keypad_row keypad[] = {
      {VTERM_KEY_KP_0, '0'},     {VTERM_KEY_KP_5, '5'},      {VTERM_KEY_KP_9, '9'},
      {VTERM_KEY_KP_MULT, '*'},  {VTERM_KEY_KP_PLUS, '+'},   {VTERM_KEY_KP_COMMA, ','},
      {VTERM_KEY_KP_MINUS, '-'}, {VTERM_KEY_KP_PERIOD, '.'}, {VTERM_KEY_KP_DIVIDE, '/'},
      {VTERM_KEY_KP_EQUAL, '='},
  };
  for (const char* mode : {"\x1b>", "\x1b="}) {
    emulator terminal;
    terminal.feed(mode);
    for (const keypad_row& row : keypad) {
      expect_round_trip(std::string("keypad ") + row.character + " after " + printable(mode),
                        terminal.encode_key(row.vterm_key), ch(row.character));
    }
  }
  // Keypad Enter: CR in application mode; libvterm sends LF otherwise, which
  // is Ctrl-J (xterm sends CR there too).
  emulator numeric, application;
  application.feed("\x1b=");
  expect_round_trip("keypad Enter (application)", application.encode_key(VTERM_KEY_KP_ENTER),
                    ch(13));
  expect_round_trip("keypad Enter", numeric.encode_key(VTERM_KEY_KP_ENTER), ch(10));
}

TEST(key_round_trip, ascii_characters_with_each_modifier) {
  emulator terminal;
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    const std::string name = "'" + std::string(1, static_cast<char>(c)) + "'";
    expect_round_trip(name, terminal.encode_character(c), ch(static_cast<int>(c)));
    // Shift is already in the character; the terminal drops it.
    expect_round_trip("Shift-" + name, terminal.encode_character(c, VTERM_MOD_SHIFT),
                      ch(static_cast<int>(c)));
    expect_round_trip("Alt-" + name, terminal.encode_character(c, VTERM_MOD_ALT),
                      alt(static_cast<int>(c)));
    // Ctrl with a letter or one of @ [ \ ] ^ _ is that control code, as on
    // the PC (Ctrl-I is Tab, Ctrl-M Enter, Ctrl-[ Esc); Ctrl-Space is NUL.
    key with_ctrl = other;
    if (c >= 'a' && c <= 'z') with_ctrl = ch(static_cast<int>(c - 'a' + 1));
    if (c >= '@' && c <= '_') with_ctrl = ch(static_cast<int>(c - '@'));
    if (c == ' ') with_ctrl = ch(0);
    expect_round_trip("Ctrl-" + name, terminal.encode_character(c, VTERM_MOD_CTRL), with_ctrl);
  }
}

TEST(key_round_trip, characters_beyond_ascii) {
  // (Alt with these is left out: libvterm sends Esc and the character's low
  // byte, not its UTF-8. Esc with UTF-8 is in the unit test's table.)
  struct unicode_row {
    const char* name;
    char32_t character;
    key expected;
  };
  const unicode_row rows[] = {
      {"e acute", U'\u00E9', ch(130)},
      {"light shade", U'\u2591', ch(176)},
      // Glyphs with control codes are characters, not Ctrl-A or Ctrl-Backspace.
      {"smiling face", U'\u263A', key::glyph(1)},
      {"house", U'\u2302', key::glyph(127)},
      {"no-break space", U'\u00A0', ch(255)},
      {"euro sign, not in CP437", U'\u20AC', other},
      {"an emoji, not in CP437", U'\U0001F600', other},
  };
  emulator terminal;
  for (const unicode_row& row : rows) {
    expect_round_trip(row.name, terminal.encode_character(row.character), row.expected);
  }
}

}  // namespace
}  // namespace tarvik
