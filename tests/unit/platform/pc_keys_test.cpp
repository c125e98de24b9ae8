// The PC's key rules on host-neutral events, once for every host: the edges
// of each rule (the control codes' ranges, the Ctrl keys, Shift with Tab,
// DEL, the glyphs, code points without a CP437 code). How each host's input
// becomes these events is in the terminal and console decoders' tests.
#include "support/platform/pc_keys.h"

#include <gtest/gtest.h>

#include "fakes/key_text.h"

namespace tarvik {
namespace {

// No modifier held: the empty initializer leaves the flags at their defaults. named, typed and
// keypad fall back to this set when a row gives no modifiers.
constexpr key_modifiers none{};
constexpr key_modifiers shift{.shift = true};
constexpr key_modifiers alt{.alt = true};
constexpr key_modifiers ctrl{.ctrl = true};
// Designated initializers must follow the order in which the members are declared, so shift comes
// before alt and alt before ctrl; swapping two of them does not compile.
constexpr key_modifiers shift_alt{.shift = true, .alt = true};
constexpr key_modifiers shift_ctrl{.shift = true, .ctrl = true};
constexpr key_modifiers ctrl_alt{.alt = true, .ctrl = true};

// Takes an int so that a row can give a letter or a code such as 130 alike. The cast keeps the low
// eight bits: 255 stays 255, but 256 would become 0, so codes must lie from 0 to 255.
key ch(int code) { return key::character(static_cast<std::uint8_t>(code)); }
key ex(extended_key e) { return key::special(e); }
// A key typed with Alt carries its character beside extended_key::alt, and it is the character
// left after the other rules: Ctrl-Alt-C is alt_with(3), not alt_with('c'), and Alt with e acute
// is alt_with(130).
key alt_with(int code) { return key::special(extended_key::alt, static_cast<std::uint8_t>(code)); }
// The number alone does not tell a glyph from a character: the heart is glyph(3) and Ctrl-C is
// ch(3). With Alt that difference is gone, and the heart becomes alt_with(3).
key glyph(int code) { return key::glyph(static_cast<std::uint8_t>(code)); }
// Expected where an event has no PC key: the event still yields a key, and it is this one, not the
// plain key with its modifiers dropped.
const key other = key::special(extended_key::other);

key_event named(extended_key e, key_modifiers m = none) { return key_event::named_key(e, m); }
// A char32_t holds code points beyond 16 bits, such as U+1F600, and even 0x110000, one past the
// last of Unicode, which the table needs as an edge.
key_event typed(char32_t c, key_modifiers m = none) { return key_event::typed(c, m); }
// The same character can become another key when it comes from the keypad: '\r' with Ctrl is
// ch('\n') when typed but other here.
key_event keypad(char32_t c, key_modifiers m = none) { return key_event::keypad(c, m); }

// With Ctrl, a letter becomes its place in the alphabet ('a' is 97, and 97 - 96 = 1; 'z' gives
// 26), and '@' to '_' become their code less 64, so 0 to 31. The neighbours '`' (96), '{' (123)
// and '?' (63) lie just outside and must give other. Where Alt is held too, Ctrl acts first.
TEST(pc_keys, events_become_the_pc_keys) {
  const struct {
    // Names the row in a failure, since the rows share one expectation and its line number cannot
    // tell them apart.
    const char* what;
    key_event event;
    key expected;
  } cases[] = {
      // Cursor, editing and function keys.
      {"left", named(extended_key::left), ex(extended_key::left)},
      {"shift leaves left", named(extended_key::left, shift), ex(extended_key::left)},
      {"ctrl left", named(extended_key::left, ctrl), ex(extended_key::ctrl_left)},
      {"ctrl shift left", named(extended_key::left, shift_ctrl), ex(extended_key::ctrl_left)},
      {"ctrl right", named(extended_key::right, ctrl), ex(extended_key::ctrl_right)},
      {"ctrl up", named(extended_key::up, ctrl), ex(extended_key::ctrl_up)},
      {"ctrl down", named(extended_key::down, ctrl), ex(extended_key::ctrl_down)},
      {"ctrl home", named(extended_key::home, ctrl), ex(extended_key::ctrl_home)},
      {"ctrl end", named(extended_key::end, ctrl), ex(extended_key::ctrl_end)},
      {"ctrl page up", named(extended_key::page_up, ctrl), ex(extended_key::ctrl_page_up)},
      {"ctrl page down", named(extended_key::page_down, ctrl), ex(extended_key::ctrl_page_down)},
      {"alt left", named(extended_key::left, alt), other},
      {"ctrl alt left", named(extended_key::left, ctrl_alt), other},
      {"ctrl ins has no PC key", named(extended_key::ins, ctrl), other},
      {"ctrl del has no PC key", named(extended_key::del, ctrl), other},
      {"shift del", named(extended_key::del, shift), ex(extended_key::del)},
      {"f1", named(extended_key::f1), ex(extended_key::f1)},
      {"shift f12", named(extended_key::f12, shift), other},
      {"ctrl f5", named(extended_key::f5, ctrl), other},
      {"alt f1", named(extended_key::f1, alt), other},
      {"shift tab as its own key", named(extended_key::shift_tab, shift),
       ex(extended_key::shift_tab)},
      {"shift tab with ctrl", named(extended_key::shift_tab, shift_ctrl), other},
      {"shift tab with alt", named(extended_key::shift_tab, shift_alt), other},
      {"other stays other", named(extended_key::other, shift), other},
      // Characters, and Ctrl's control codes at the edges of their ranges.
      {"a letter", typed('a'), ch('a')},
      {"a capital comes as the capital", typed('A', shift), ch('A')},
      {"NUL", typed(0), ch(0)},
      {"a control code stands for itself", typed(3), ch(3)},
      {"ctrl a", typed('a', ctrl), ch(1)},
      {"ctrl z", typed('z', ctrl), ch(26)},
      {"ctrl shift A", typed('A', shift_ctrl), ch(1)},
      {"ctrl before a", typed('`', ctrl), other},
      {"ctrl after z", typed('{', ctrl), other},
      {"ctrl @", typed('@', ctrl), ch(0)},
      {"ctrl _", typed('_', ctrl), ch(31)},
      {"ctrl before @", typed('?', ctrl), other},
      {"ctrl [ is Esc", typed('[', ctrl), ch(27)},
      {"ctrl space", typed(' ', ctrl), ch(0)},
      {"ctrl digit has no code", typed('1', ctrl), other},
      {"ctrl with a control code", typed('\t', ctrl), other},
      {"ctrl e acute", typed(U'\u00E9', ctrl), other},
      {"alt x", typed('x', alt), alt_with('x')},
      {"ctrl alt c", typed('c', ctrl_alt), alt_with(3)},
      {"ctrl alt space", typed(' ', ctrl_alt), alt_with(0)},
      // Enter, Tab, Backspace.
      {"shift enter is enter", typed('\r', shift), ch('\r')},
      {"ctrl enter is ctrl j", typed('\r', ctrl), ch('\n')},
      {"ctrl alt enter", typed('\r', ctrl_alt), alt_with('\n')},
      {"shift tab", typed('\t', shift), ex(extended_key::shift_tab)},
      {"alt tab", typed('\t', alt), alt_with('\t')},
      {"shift alt tab", typed('\t', shift_alt), alt_with('\t')},
      {"DEL is backspace", typed(0x7F), ch(8)},
      {"ctrl DEL is backspace", typed(0x7F, ctrl), ch(8)},
      {"ctrl backspace", typed(8, ctrl), ch(8)},
      {"alt backspace", typed(8, alt), alt_with(8)},
      // Text beyond ASCII: CP437 codes, glyphs, and none.
      {"e acute", typed(U'\u00E9'), ch(130)},
      {"no-break space is 255", typed(U'\u00A0'), ch(255)},
      {"alt e acute", typed(U'\u00E9', alt), alt_with(130)},
      {"a heart is a glyph, never ctrl c", typed(U'\u2665'), glyph(3)},
      {"the house is glyph 127", typed(U'\u2302'), glyph(127)},
      {"shift leaves a glyph", typed(U'\u263A', shift), glyph(1)},
      {"alt with a glyph", typed(U'\u2665', alt), alt_with(3)},
      {"no CP437 code", typed(U'\u20AC'), other},
      {"beyond the basic plane", typed(U'\U0001F600'), other},
      {"beyond Unicode", typed(0x110000), other},
      // The keypad's character keys.
      {"keypad 5", keypad('5'), ch('5')},
      {"shift keypad 5", keypad('5', shift), ch('5')},
      {"alt keypad plus", keypad('+', alt), alt_with('+')},
      {"ctrl keypad 0", keypad('0', ctrl), other},
      {"ctrl keypad enter", keypad('\r', ctrl), other},
      {"shift alt keypad enter", keypad('\r', shift_alt), other},
  };
  for (const auto& c : cases) {
    const key got = pc_key(c.event);
    // EXPECT rather than ASSERT lets the rows after a failed one run too, so one run shows each
    // rule that broke.
    EXPECT_EQ(got, c.expected) << c.what << ": got " << testing::key_text(got);
  }
}

}  // namespace
}  // namespace tarvik
