#pragma once
// The PC keyboard's rules, once for every host: which PC key a key with its
// modifiers is. Each host first turns what it reads (a terminal's bytes, a
// console's key records) into a key_event; pc_key gives the key.
//
// The rules: Ctrl with a cursor or page key is the PC's Ctrl key, Shift
// leaves those keys as they are, and any other modified editing or function
// key is a key the PC names differently (`other`); Alt with a character is
// Alt with that character; Ctrl with a letter, one of @ [ \ ] ^ _, or Space
// is its control code, Ctrl-Enter is Ctrl-J, Shift-Tab is a key of its own;
// DEL is Backspace, with Ctrl too; a character without a CP437 code is
// `other`, and one whose CP437 code is a control code is a glyph.
#include <cstdint>

#include "support/platform/keyboard.h"

namespace tarvik {

// The last code point Unicode has.
inline constexpr char32_t last_code_point = 0x10FFFF;

struct key_modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  friend bool operator==(const key_modifiers&, const key_modifiers&) = default;
};

// A key as a host reports it, before the PC's rules.
struct key_event {
  enum class form : std::uint8_t {
    // A cursor, editing or function key, or Shift-Tab, as `named`. `other`
    // stays `other` whatever the modifiers.
    named,
    // A key that types `code_point`, Shift's effect already in it (a capital
    // comes as the capital): Shift counts only with Tab. Control codes below
    // 32 stand for themselves when Ctrl is not held.
    typed,
    // A character key of the numeric keypad: Shift leaves it as it is, and
    // only Alt alone makes another PC key of it.
    keypad,
  };
  form what = form::typed;
  extended_key named = extended_key::none;
  char32_t code_point = 0;
  key_modifiers modifiers;

  static key_event named_key(extended_key e, key_modifiers m = {}) {
    return {form::named, e, 0, m};
  }
  static key_event typed(char32_t c, key_modifiers m = {}) {
    return {form::typed, extended_key::none, c, m};
  }
  static key_event keypad(char32_t c, key_modifiers m = {}) {
    return {form::keypad, extended_key::none, c, m};
  }
};

key pc_key(const key_event& event);

}  // namespace tarvik
