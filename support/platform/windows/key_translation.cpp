#include "support/platform/windows/key_translation.h"

#include "support/platform/pc_keys.h"

namespace tarvik {
namespace {

// Virtual-key codes (winuser.h).
// clang-format off
enum : std::uint16_t {
  vk_back = 0x08, vk_tab = 0x09, vk_return = 0x0D, vk_shift = 0x10, vk_control = 0x11,
  vk_menu = 0x12, vk_pause = 0x13, vk_capital = 0x14, vk_escape = 0x1B, vk_space = 0x20,
  vk_prior = 0x21, vk_next = 0x22, vk_end = 0x23, vk_home = 0x24, vk_left = 0x25, vk_up = 0x26,
  vk_right = 0x27, vk_down = 0x28, vk_insert = 0x2D, vk_delete = 0x2E, vk_2 = 0x32,
  vk_lwin = 0x5B, vk_rwin = 0x5C, vk_apps = 0x5D, vk_f1 = 0x70, vk_f12 = 0x7B,
  vk_numlock = 0x90, vk_scroll = 0x91, vk_lshift = 0xA0, vk_rmenu = 0xA5,
};
// clang-format on

const key other_key = key::special(extended_key::other);

// UTF-16 surrogates: a first half, then a second.
constexpr char16_t first_high_surrogate = 0xD800;
constexpr char16_t last_high_surrogate = 0xDBFF;
constexpr char16_t first_low_surrogate = 0xDC00;
constexpr char16_t last_low_surrogate = 0xDFFF;

// Below this the console gives Ctrl's control code instead of the key's
// character; | with ctrl_letter_bit gives the character back, @ to _.
constexpr char16_t first_printable = 0x20;
constexpr char16_t ctrl_letter_bit = 0x40;

constexpr char16_t backspace = 8;
constexpr char16_t escape = 0x1B;

struct editing_form {
  std::uint16_t virtual_key;
  extended_key plain;
};
// clang-format off
constexpr editing_form editing_forms[] = {
    {vk_up, extended_key::up},
    {vk_down, extended_key::down},
    {vk_left, extended_key::left},
    {vk_right, extended_key::right},
    {vk_home, extended_key::home},
    {vk_end, extended_key::end},
    {vk_prior, extended_key::page_up},
    {vk_next, extended_key::page_down},
    {vk_insert, extended_key::ins},
    {vk_delete, extended_key::del},
};
// clang-format on

bool is_modifier(std::uint16_t vk) {
  return vk == vk_shift || vk == vk_control || vk == vk_menu || vk == vk_capital ||
         vk == vk_numlock || vk == vk_scroll || vk == vk_lwin || vk == vk_rwin || vk == vk_apps ||
         (vk >= vk_lshift && vk <= vk_rmenu);
}

}  // namespace

std::optional<key> key_translator::translate(const console_key_event& event) {
  using namespace console_control;
  std::uint32_t state = event.control_state;
  if ((state & right_alt) && (state & left_ctrl)) state &= ~(right_alt | left_ctrl);  // AltGr
  const key_modifiers held{.shift = (state & console_control::shift) != 0,
                           .alt = (state & (left_alt | right_alt)) != 0,
                           .ctrl = (state & (left_ctrl | right_ctrl)) != 0};
  const char16_t c = event.character;

  // A character made with Alt and the number pad comes with Alt's release.
  if (!event.key_down) {
    if (event.virtual_key != vk_menu || c == 0) return std::nullopt;
  } else if (is_modifier(event.virtual_key)) {
    return std::nullopt;
  }

  if (c >= first_high_surrogate && c <= last_high_surrogate) {
    high_surrogate_ = true;
    return std::nullopt;
  }
  if (c >= first_low_surrogate && c <= last_low_surrogate) {
    const bool pair = high_surrogate_;
    high_surrogate_ = false;
    // Nothing outside the basic plane has a CP437 code.
    return pair ? std::optional<key>(other_key) : std::nullopt;
  }
  high_surrogate_ = false;

  if (event.key_down) {
    for (const editing_form& form : editing_forms) {
      if (form.virtual_key != event.virtual_key) continue;
      // The number pad without Num Lock gives these too; with it, its digits.
      if (c >= '0' && c <= '9' && !held.ctrl && !held.alt) {
        return key::character(static_cast<std::uint8_t>(c));
      }
      return pc_key(key_event::named_key(form.plain, held));
    }
    if (event.virtual_key >= vk_f1 && event.virtual_key <= vk_f12) {
      const int index = event.virtual_key - vk_f1;
      const auto f = static_cast<extended_key>(static_cast<int>(extended_key::f1) + index);
      return pc_key(key_event::named_key(f, held));
    }
    switch (event.virtual_key) {
      case vk_tab:
        // Alt-Tab is no PC key here; a terminal's Alt-Tab is Alt with Tab.
        if (held.alt) return other_key;
        return pc_key(key_event::typed('\t', held));
      case vk_back:
        return pc_key(key_event::typed(backspace, held));
      case vk_return:
        return pc_key(key_event::typed('\r', held));
      case vk_escape:
        // Ctrl leaves Esc as it is here; a terminal's Ctrl-Esc is no PC key.
        return pc_key(key_event::typed(escape, {.shift = held.shift, .alt = held.alt}));
      case vk_pause:
        return std::nullopt;
      case vk_2:
        // Ctrl-@, which comes without a character; Alt leaves it NUL here,
        // where a terminal gives Alt with NUL.
        if (held.ctrl && c == 0) return pc_key(key_event::typed('@', {.ctrl = true}));
        break;
      case vk_space:
        if (held.ctrl) return pc_key(key_event::typed(' ', held));
        break;
      default:
        break;
    }
  }
  if (c == 0) return std::nullopt;  // a key without a character the PC lacks

  // The character has Shift's effect in it already, and Ctrl's too where
  // Ctrl makes a control code of it: the rules take the key's character.
  char16_t typed = c;
  if (held.ctrl && c < first_printable) typed = static_cast<char16_t>(c | ctrl_letter_bit);
  return pc_key(key_event::typed(typed, {.alt = held.alt, .ctrl = held.ctrl}));
}

}  // namespace tarvik
