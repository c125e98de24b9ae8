#pragma once
// A console key event (ReadConsoleInputW's KEY_EVENT_RECORD) as a PC key:
// the cursor, editing and function keys by their virtual key, the rest by the
// character typed (UTF-16), each with its modifiers, then the PC's rules of
// support/platform/pc_keys.h, as for a terminal. AltGr, which Windows reports
// as right Alt with left Ctrl, is neither: its character counts. Pure, so
// that it is tested without a console.
#include <cstdint>
#include <optional>

#include "support/platform/keyboard.h"

namespace tarvik {

// The Win32 values of the fields that matter.
namespace console_control {
inline constexpr std::uint32_t right_alt = 0x0001;
inline constexpr std::uint32_t left_alt = 0x0002;
inline constexpr std::uint32_t right_ctrl = 0x0004;
inline constexpr std::uint32_t left_ctrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
}  // namespace console_control

struct console_key_event {
  bool key_down = true;
  std::uint16_t virtual_key = 0;
  char16_t character = 0;
  std::uint32_t control_state = 0;
};

class key_translator {
 public:
  // The key of one event; nothing for key releases, lone modifiers and keys
  // the PC keyboard does not have. The first half of a surrogate pair gives
  // nothing; the second gives the key to refuse.
  std::optional<key> translate(const console_key_event& event);

 private:
  bool high_surrogate_ = false;
};

}  // namespace tarvik
