// Console key events as PC keys: the cases where Windows reports a key
// differently from a terminal (virtual keys, control state, AltGr, UTF-16).
#include "support/platform/windows/key_translation.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvik {
namespace {

using namespace console_control;

// Windows virtual-key codes. Letters and digits are not listed because their codes equal the ASCII
// capitals and digits, so the cases pass 'A' or '3' directly.
constexpr std::uint16_t vk_back = 0x08, vk_tab = 0x09, vk_return = 0x0D, vk_shift = 0x10,
                        vk_menu = 0x12, vk_prior = 0x21, vk_left = 0x25, vk_insert = 0x2D,
                        vk_delete = 0x2E, vk_numpad4 = 0x64, vk_f1 = 0x70, vk_f12 = 0x7B,
                        vk_packet = 0xE7;

// The event lists key down, virtual key, UTF-16 unit and control state, in that order. An expected
// nullopt means the event gives no key at all, as for Shift alone.
struct translation_case {
  const char* what;
  console_key_event event;
  std::optional<key> expected;
};

key character(std::uint8_t c) { return key::character(c); }
// The second argument is the character that goes with the key; the cases use it for Alt, as in
// Alt+X, which carries 'x'.
key special(extended_key e, std::uint8_t c = 0) { return key::special(e, c); }
// A key press that has no PC counterpart still gives this key, unlike nullopt, which gives none.
const key other = key::special(extended_key::other);

// Ctrl with a letter matches the letter's low five bits even when the event holds the plain
// letter: 'A' is 0x41 and gives 1, 'Q' is 0x51 and gives 0x11, here under Alt. AltGr arrives as
// right Alt with left Ctrl, so that pair must yield the typed character, while left Alt with right
// Ctrl counts as Alt and Ctrl. Characters are looked up in CP437: U+00E9 is 0x82, and the euro
// sign, which it lacks, becomes other.
TEST(key_translation, events_become_the_pc_keys) {
  // clang-format off
  const translation_case cases[] = {
      {"left", {true, vk_left, 0, 0}, special(extended_key::left)},
      {"ctrl left", {true, vk_left, 0, left_ctrl}, special(extended_key::ctrl_left)},
      {"right ctrl page up", {true, vk_prior, 0, right_ctrl}, special(extended_key::ctrl_page_up)},
      {"shift left", {true, vk_left, 0, shift}, special(extended_key::left)},
      {"alt left", {true, vk_left, 0, left_alt}, other},
      {"ctrl ins has no PC key", {true, vk_insert, 0, left_ctrl}, other},
      {"del", {true, vk_delete, 0, 0}, special(extended_key::del)},
      {"keypad 4 with num lock", {true, vk_numpad4, u'4', 0}, character('4')},
      {"keypad left without num lock", {true, vk_left, 0, 0}, special(extended_key::left)},
      {"f1", {true, vk_f1, 0, 0}, special(extended_key::f1)},
      {"f12", {true, vk_f12, 0, 0}, special(extended_key::f12)},
      {"shift f1", {true, vk_f1, 0, shift}, other},
      {"tab", {true, vk_tab, u'\t', 0}, character('\t')},
      {"shift tab", {true, vk_tab, u'\t', shift}, special(extended_key::shift_tab)},
      {"enter", {true, vk_return, u'\r', 0}, character('\r')},
      {"ctrl enter", {true, vk_return, u'\n', left_ctrl}, character('\n')},
      {"backspace", {true, vk_back, 8, 0}, character(8)},
      {"ctrl backspace", {true, vk_back, 0x7F, left_ctrl}, character(8)},
      {"ctrl c", {true, 'C', 3, left_ctrl}, character(3)},
      {"ctrl a without its code", {true, 'A', u'a', right_ctrl}, character(1)},
      {"ctrl digit has no code", {true, '1', u'1', left_ctrl}, other},
      {"alt x", {true, 'X', u'x', left_alt}, special(extended_key::alt, 'x')},
      {"altgr q gives its character", {true, 'Q', u'@', right_alt | left_ctrl}, character('@')},
      {"altgr with shift", {true, 'E', u'\u20AC', right_alt | left_ctrl | shift}, other},
      {"right ctrl with left alt is no altgr", {true, 'Q', u'q', left_alt | right_ctrl},
       special(extended_key::alt, 0x11)},
      {"e acute to cp437", {true, 0xDE, u'\u00E9', 0}, character(0x82)},
      {"shifted letter", {true, 'A', u'A', shift}, character('A')},
      {"no cp437 code", {true, 0xDE, u'\u20AC', 0}, other},
      {"key release", {false, 'A', u'a', 0}, std::nullopt},
      {"shift alone", {true, vk_shift, 0, shift}, std::nullopt},
      {"alt numpad character on release", {false, vk_menu, u'\u00F1', 0}, character(0xA4)},
      // Characters whose CP437 codes are control codes are glyphs, pasted
      // (VK_PACKET) or typed; the same codes typed with Ctrl stay keys.
      {"pasted heart", {true, vk_packet, u'\u2665', 0}, key::glyph(3)},
      {"pasted house is 127", {true, vk_packet, u'\u2302', 0}, key::glyph(127)},
      {"section sign by altgr", {true, '3', u'\u00A7', right_alt | left_ctrl}, key::glyph(0x15)},
      {"smiley on alt numpad release", {false, vk_menu, u'\u263A', 0}, key::glyph(1)},
      {"alt with a glyph character", {true, 0xDE, u'\u2665', left_alt}, special(extended_key::alt, 3)},
  };
  // clang-format on
  for (const translation_case& c : cases) {
    SCOPED_TRACE(c.what);
    // A translator remembers the first half of a surrogate pair between calls, so each case gets a
    // fresh one.
    key_translator translator;
    EXPECT_EQ(translator.translate(c.event), c.expected);
  }
}

TEST(key_translation, a_surrogate_pair_is_one_key_to_refuse) {
  key_translator translator;
  // The first half gives nothing yet; the second completes the pair, which CP437 cannot hold, and
  // so gives one refused key, not two.
  EXPECT_EQ(translator.translate({true, 0, u'\xD83D', 0}), std::nullopt);
  EXPECT_EQ(translator.translate({true, 0, u'\xDE00', 0}), other);
  // A lone second half is not a key at all, and the pair is forgotten.
  EXPECT_EQ(translator.translate({true, 0, u'\xDE00', 0}), std::nullopt);
  // The lone half must leave nothing behind that would spoil the next ordinary key.
  EXPECT_EQ(translator.translate({true, 'A', u'a', 0}), character('a'));
}

}  // namespace
}  // namespace tarvik
