#pragma once
// A key as one short line of text, for test messages and for the terminal
// probe, whose screen the terminal tests read back through the same words.
#include <string>

#include "support/platform/keyboard.h"

namespace tarvik::testing {

inline std::string key_text(const key& k) {
  switch (k.kind) {
    case key_kind::character:
      return "character " + std::to_string(k.code);
    case key_kind::extended:
      return "extended " + std::to_string(static_cast<int>(k.extended)) + " code " +
             std::to_string(k.code);
    case key_kind::glyph:
      return "glyph " + std::to_string(k.code);
    case key_kind::ctrl_break:
      return "ctrl-break";
    case key_kind::end_of_input:
      return "end of input";
    case key_kind::signal:
      return "signal " + std::to_string(k.code);
    case key_kind::resized:
      return "resized";
    case key_kind::blink_due:
      return "blink due";
  }
  return "kind " + std::to_string(static_cast<int>(k.kind));
}

}  // namespace tarvik::testing
