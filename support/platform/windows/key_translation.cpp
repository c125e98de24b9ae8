#include "support/platform/windows/key_translation.h"

#include "support/platform/cp437.h"

namespace tarvik {
namespace {

// Virtual-key codes (winuser.h).
enum : std::uint16_t {
  vk_back = 0x08, vk_tab = 0x09, vk_return = 0x0D, vk_shift = 0x10, vk_control = 0x11,
  vk_menu = 0x12, vk_pause = 0x13, vk_capital = 0x14, vk_escape = 0x1B, vk_space = 0x20,
  vk_prior = 0x21, vk_next = 0x22, vk_end = 0x23, vk_home = 0x24, vk_left = 0x25, vk_up = 0x26,
  vk_right = 0x27, vk_down = 0x28, vk_insert = 0x2D, vk_delete = 0x2E, vk_2 = 0x32,
  vk_lwin = 0x5B, vk_rwin = 0x5C, vk_apps = 0x5D, vk_f1 = 0x70, vk_f12 = 0x7B,
  vk_numlock = 0x90, vk_scroll = 0x91, vk_lshift = 0xA0, vk_rmenu = 0xA5,
};

constexpr std::uint8_t backspace = 8;
const key other_key = key::special(extended_key::other);

struct editing_form {
  std::uint16_t virtual_key;
  extended_key plain;
  extended_key with_ctrl;  // none: Ctrl makes a key the PC names differently
};
constexpr editing_form editing_forms[] = {
    {vk_up, extended_key::up, extended_key::ctrl_up},
    {vk_down, extended_key::down, extended_key::ctrl_down},
    {vk_left, extended_key::left, extended_key::ctrl_left},
    {vk_right, extended_key::right, extended_key::ctrl_right},
    {vk_home, extended_key::home, extended_key::ctrl_home},
    {vk_end, extended_key::end, extended_key::ctrl_end},
    {vk_prior, extended_key::page_up, extended_key::ctrl_page_up},
    {vk_next, extended_key::page_down, extended_key::ctrl_page_down},
    {vk_insert, extended_key::ins, extended_key::none},
    {vk_delete, extended_key::del, extended_key::none},
};

bool is_modifier(std::uint16_t vk) {
  return vk == vk_shift || vk == vk_control || vk == vk_menu || vk == vk_capital ||
         vk == vk_numlock || vk == vk_scroll || vk == vk_lwin || vk == vk_rwin || vk == vk_apps ||
         (vk >= vk_lshift && vk <= vk_rmenu);
}

// The code of a character typed with Ctrl, where it has one.
std::optional<std::uint8_t> control_code(char16_t c) {
  if (c < 0x20) return static_cast<std::uint8_t>(c);  // Windows made it already
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 1);
  if (c >= '@' && c <= '_') return static_cast<std::uint8_t>(c & 0x1F);
  if (c == ' ') return 0;
  return std::nullopt;
}

}  // namespace

std::optional<key> key_translator::translate(const console_key_event& event) {
  using namespace console_control;
  std::uint32_t state = event.control_state;
  if ((state & right_alt) && (state & left_ctrl)) state &= ~(right_alt | left_ctrl);  // AltGr
  const bool ctrl = state & (left_ctrl | right_ctrl);
  const bool alt = state & (left_alt | right_alt);
  const bool shift = state & console_control::shift;
  const char16_t c = event.character;

  // A character made with Alt and the number pad comes with Alt's release.
  if (!event.key_down) {
    if (event.virtual_key != vk_menu || c == 0) return std::nullopt;
  } else if (is_modifier(event.virtual_key)) {
    return std::nullopt;
  }

  if (c >= 0xD800 && c <= 0xDBFF) {
    high_surrogate_ = true;
    return std::nullopt;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) {
    const bool pair = high_surrogate_;
    high_surrogate_ = false;
    // Nothing outside the basic plane has a CP437 code.
    return pair ? std::optional<key>(other_key) : std::nullopt;
  }
  high_surrogate_ = false;

  for (const editing_form& form : editing_forms) {
    if (form.virtual_key != event.virtual_key || !event.key_down) continue;
    // The number pad without Num Lock gives these too; with it, its digits.
    if (c >= '0' && c <= '9' && !ctrl && !alt) return key::character(static_cast<std::uint8_t>(c));
    if (alt) return other_key;
    if (ctrl) return form.with_ctrl == extended_key::none ? other_key : key::special(form.with_ctrl);
    return key::special(form.plain);
  }
  if (event.key_down && event.virtual_key >= vk_f1 && event.virtual_key <= vk_f12) {
    if (ctrl || alt || shift) return other_key;
    return key::special(static_cast<extended_key>(static_cast<int>(extended_key::f1) +
                                                  (event.virtual_key - vk_f1)));
  }
  if (event.key_down) {
    switch (event.virtual_key) {
      case vk_tab:
        if (shift && !ctrl && !alt) return key::special(extended_key::shift_tab);
        if (ctrl || alt) return other_key;
        return key::character('\t');
      case vk_back:
        // Ctrl-Backspace too, as the terminals send it.
        return alt ? key::special(extended_key::alt, backspace) : key::character(backspace);
      case vk_return:
        if (alt) return key::special(extended_key::alt, ctrl ? '\n' : '\r');
        return key::character(ctrl ? '\n' : '\r');
      case vk_escape:
        return alt ? key::special(extended_key::alt, 0x1B) : key::character(0x1B);
      case vk_pause:
        return std::nullopt;
      case vk_2:
        if (ctrl && c == 0) return key::character(0);  // Ctrl-@
        break;
      case vk_space:
        if (ctrl) return alt ? key::special(extended_key::alt, 0) : key::character(0);
        break;
      default:
        break;
    }
  }
  if (c == 0) return std::nullopt;  // a key without a character the PC lacks

  std::optional<std::uint8_t> code;
  bool text = false;  // a character that stands for itself, not for a key's code
  if (c == 0x7F) {
    code = backspace;
  } else if (ctrl) {
    code = control_code(c);
  } else if (c < 0x80) {
    code = static_cast<std::uint8_t>(c);
  } else {
    code = unicode_to_cp437(static_cast<char32_t>(c));
    text = true;
  }
  if (!code) return other_key;
  if (alt) return key::special(extended_key::alt, *code);
  // A pasted heart (CP437 3) is the heart, never Ctrl-C; so every character
  // whose CP437 code is a control code, as the terminal's decoder gives it.
  if (text && (*code < 32 || *code == 127)) return key::glyph(*code);
  return key::character(*code);
}

}  // namespace tarvik
