#include "support/platform/terminal/terminal_keyboard.h"

#include <optional>
#include <string>

namespace tarvik {

terminal_keyboard::terminal_keyboard(tty& terminal, waiter& waits) : terminal_(terminal), waits_(waits) {
  waits_.watch_keys(this);
}

terminal_keyboard::~terminal_keyboard() { waits_.watch_keys(nullptr); }

keyboard_protocol terminal_keyboard::negotiate_protocol() {
  // The modifyOtherKeys query looks like SGR 4 to a terminal that ignores
  // private markers: underline is switched off again behind it.
  terminal_.write_all("\x1b[?u\x1b[?4m\x1b[24m\x1b[c");
  const auto give_up = key_decoder::clock::now() + longest_answer_wait;
  // An answer split after its ESC on a slow link must not become the Esc key.
  decoder_.set_escape_timeout(longest_answer_wait);
  std::optional<int> kitty_flags, other_keys;
  for (bool answered = false; !answered;) {
    while (auto reply = decoder_.take_reply()) {
      switch (reply->what) {
        case terminal_reply::kind::keyboard_flags: kitty_flags = reply->flags; break;
        case terminal_reply::kind::other_keys_mode: other_keys = reply->flags; break;
        case terminal_reply::kind::device_attributes: answered = true; break;
      }
    }
    if (answered || terminal_.gone() || key_decoder::clock::now() >= give_up) break;
    const wait_outcome outcome = waits_.wait(wait_request::for_keys(give_up));
    if (outcome.event == wait_event::signal) break;
    if (outcome.event == wait_event::input_ready) take_typed();
  }
  decoder_.set_escape_timeout(key_decoder::default_escape_timeout);

  if (kitty_flags) {
    // Disambiguate (1) on top of whatever the terminal had; popped at every end.
    terminal_.write_all("\x1b[>1u");
    terminal_.add_keyboard_mode("\x1b[>1u", "\x1b[<u");
    decoder_.set_escape_prefix_is_alt(false);
    return keyboard_protocol::kitty;
  }
  if (other_keys) {
    const std::string before = "\x1b[>4;" + std::to_string(*other_keys) + "m";
    if (*other_keys != 2) {
      terminal_.write_all("\x1b[>4;2m");
      terminal_.add_keyboard_mode("\x1b[>4;2m", before);
    }
    decoder_.set_escape_prefix_is_alt(false);
    return keyboard_protocol::modify_other_keys;
  }
  return keyboard_protocol::legacy;
}

void terminal_keyboard::take_typed() {
  char bytes[256];
  const std::size_t count = terminal_.read_some(bytes, sizeof bytes);
  if (count > 0) decoder_.feed({bytes, count}, key_decoder::clock::now());
}

key terminal_keyboard::read_key() {
  for (;;) {
    if (const int number = waits_.ending_signal(); number != 0) {
      return {key_kind::signal, static_cast<std::uint8_t>(number), extended_key::none};
    }
    if (held()) {
      // Only a signal, a resize or a hang-up ends this wait; the keys stay
      // in the terminal. A terminal that went away ends the input.
      if (waits_.wait(wait_request::keys_held()).event == wait_event::input_ready) {
        return {key_kind::end_of_input, 0, extended_key::none};
      }
      continue;
    }
    if (auto next = decoder_.poll(key_decoder::clock::now())) return *next;
    if (terminal_.gone()) return {key_kind::end_of_input, 0, extended_key::none};
    // A resize has been shown by the display, a signal is seen above.
    const wait_outcome outcome = waits_.wait(wait_request::for_keys(decoder_.next_deadline()));
    if (outcome.event == wait_event::input_ready) take_typed();
  }
}

bool terminal_keyboard::key_waiting() {
  for (;;) {
    if (waits_.ending_signal() != 0 || terminal_.gone()) return true;
    if (held()) return false;
    const wait_outcome outcome = waits_.wait(wait_request::look_for_keys());
    if (outcome.event == wait_event::resized) continue;
    if (outcome.event == wait_event::input_ready) take_typed();
    // A partial sequence (a lone Esc) becomes a key within its deadline.
    return outcome.event == wait_event::signal || decoder_.holds_input() || terminal_.gone();
  }
}

void terminal_keyboard::discard_typed_ahead() {
  terminal_.discard_input();
  decoder_.reset();
}

}  // namespace tarvik
