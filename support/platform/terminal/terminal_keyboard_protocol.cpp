#include "support/platform/terminal/terminal_keyboard_protocol.h"

#include <string>

namespace tarvik {
namespace {
// The level of xterm's modifyOtherKeys whose forms the decoder reads.
constexpr int wanted_other_keys_level = 2;
}  // namespace

void keyboard_negotiation::send_queries(tty& terminal, key_decoder& decoder,
                                        clock::time_point now) {
  // The modifyOtherKeys query looks like SGR 4 to a terminal that ignores
  // private markers: underline is switched off again behind it.
  terminal.write_all("\x1b[?u\x1b[?4m\x1b[24m\x1b[c");
  sent_ = true;
  give_up_ = now + longest_answer_wait;
  decoder.set_escape_timeout(longest_answer_wait);
}

void keyboard_negotiation::answered(key_decoder& decoder) {
  answered_ = true;
  decoder.set_escape_timeout(key_decoder::default_escape_timeout);
}

bool keyboard_negotiation::awaiting(key_decoder& decoder, clock::time_point now) {
  if (!sent_ || answered_) return false;
  if (now < give_up_) return true;
  answered(decoder);  // never will
  return false;
}

void keyboard_negotiation::take_answers(tty& terminal, key_decoder& decoder) {
  while (auto reply = decoder.take_reply()) {
    if (reply->what == terminal_reply::kind::device_attributes) {
      if (sent_) answered(decoder);
      continue;
    }
    // One protocol at most; the kitty protocol's answer comes first.
    if (closed_ || protocol_ != keyboard_protocol::legacy) continue;
    if (reply->what == terminal_reply::kind::keyboard_flags) {
      // Disambiguate (1) on top of whatever the terminal had; popped at every end.
      terminal.write_all("\x1b[>1u");
      terminal.add_keyboard_mode("\x1b[>1u", "\x1b[<u");
      decoder.set_escape_prefix_is_alt(false);
      protocol_ = keyboard_protocol::kitty;
    } else if (reply->what == terminal_reply::kind::other_keys_mode) {
      const std::string before = "\x1b[>4;" + std::to_string(reply->flags) + "m";
      if (reply->flags != wanted_other_keys_level) {
        const std::string wanted = "\x1b[>4;" + std::to_string(wanted_other_keys_level) + "m";
        terminal.write_all(wanted);
        terminal.add_keyboard_mode(wanted, before);
      }
      decoder.set_escape_prefix_is_alt(false);
      protocol_ = keyboard_protocol::modify_other_keys;
    }
  }
}

}  // namespace tarvik
