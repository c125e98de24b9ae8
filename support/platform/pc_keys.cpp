#include "support/platform/pc_keys.h"

#include <optional>

#include "support/platform/cp437.h"

namespace tarvik {
namespace {

constexpr std::uint8_t backspace = 8;
constexpr char32_t del = 0x7F;
constexpr char32_t first_non_ascii = 0x80;
// Ctrl keeps the low five bits of a character from @ to _.
constexpr char32_t control_bits = 0x1F;

const key other_key = key::special(extended_key::other);

// Ctrl with these keys makes a key of its own on the PC keyboard.
struct ctrl_form {
  extended_key plain;
  extended_key with_ctrl;
};
constexpr ctrl_form ctrl_forms[] = {
    {extended_key::left, extended_key::ctrl_left},
    {extended_key::right, extended_key::ctrl_right},
    {extended_key::up, extended_key::ctrl_up},
    {extended_key::down, extended_key::ctrl_down},
    {extended_key::home, extended_key::ctrl_home},
    {extended_key::end, extended_key::ctrl_end},
    {extended_key::page_up, extended_key::ctrl_page_up},
    {extended_key::page_down, extended_key::ctrl_page_down},
};

bool is_function_key(extended_key e) { return e >= extended_key::f1 && e <= extended_key::f12; }

bool is_control_code(std::uint8_t code) { return code < ' ' || code == del; }

// A PC keyboard has no Alt or Ctrl forms of these keys beyond the ones in
// ctrl_forms, and Shift leaves them as they are; a modified function key is a
// key the PC names differently.
key named_key(extended_key e, key_modifiers m) {
  const key plain = key::special(e);
  if (m == key_modifiers{}) return plain;
  if (e == extended_key::shift_tab) return m == key_modifiers{.shift = true} ? plain : other_key;
  if (m.alt) return other_key;
  if (m.ctrl) {
    for (const ctrl_form& form : ctrl_forms) {
      if (form.plain == e) return key::special(form.with_ctrl);
    }
    return other_key;
  }
  return is_function_key(e) ? other_key : plain;  // Shift alone
}

// The control code of Ctrl with this character, as the PC gives it: a
// letter, one of @ [ \ ] ^ _, or Space. (Ctrl with a digit is no PC key.)
std::optional<std::uint8_t> control_code(char32_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 1);
  if (c >= '@' && c <= '_') return static_cast<std::uint8_t>(c & control_bits);
  if (c == ' ') return 0;
  return std::nullopt;
}

key typed_key(char32_t c, key_modifiers m) {
  if (c == '\t' && m == key_modifiers{.shift = true}) return key::special(extended_key::shift_tab);
  std::optional<std::uint8_t> code;
  bool text = false;  // a character of text, not a key named by its control code
  if (c == del || c == backspace) {
    code = backspace;  // Ctrl-Backspace too, as the terminals send it (^H)
  } else if (m.ctrl) {
    code = c == '\r' ? std::optional<std::uint8_t>('\n') : control_code(c);  // Ctrl-Enter is Ctrl-J
  } else if (c < first_non_ascii) {
    code = static_cast<std::uint8_t>(c);
  } else if (c <= last_code_point) {
    code = unicode_to_cp437(c);
    text = true;
  }
  if (!code) return other_key;
  if (m.alt) return key::special(extended_key::alt, *code);
  // A pasted heart (CP437 3) is the heart, never Ctrl-C: so every character
  // whose CP437 code is a control code.
  if (text && is_control_code(*code)) return key::glyph(*code);
  return key::character(*code);
}

}  // namespace

key pc_key(const key_event& event) {
  const key_modifiers m = event.modifiers;
  switch (event.what) {
    case key_event::form::named:
      return named_key(event.named, m);
    case key_event::form::typed:
      return typed_key(event.code_point, m);
    case key_event::form::keypad:
      if (m.ctrl || (m.alt && m.shift)) return other_key;
      return typed_key(event.code_point, {.alt = m.alt});
  }
  return other_key;
}

}  // namespace tarvik
