#include "support/platform/terminal/terminal_keyboard.h"

#include <string>

namespace tarvik {

namespace {
// The level of xterm's modifyOtherKeys whose forms the decoder reads.
constexpr int wanted_other_keys_level = 2;

key signal_key(int number) {
  return {key_kind::signal, static_cast<std::uint8_t>(number), extended_key::none};
}
constexpr key end_of_input_key{key_kind::end_of_input, 0, extended_key::none};
constexpr key resized_key{key_kind::resized, 0, extended_key::none};
}  // namespace

terminal_keyboard::terminal_keyboard(tty& terminal, waiter& waits)
    : terminal_(terminal), waits_(waits) {
  waits_.watch_keys(this);
}

terminal_keyboard::~terminal_keyboard() { waits_.watch_keys(nullptr); }

void terminal_keyboard::ask_for_protocols() {
  // The modifyOtherKeys query looks like SGR 4 to a terminal that ignores
  // private markers: underline is switched off again behind it.
  terminal_.write_all("\x1b[?u\x1b[?4m\x1b[24m\x1b[c");
}

bool terminal_keyboard::take_protocol_answer(const terminal_reply& reply) {
  switch (reply.what) {
    case terminal_reply::kind::keyboard_flags:
      kitty_flags_ = reply.flags;
      return false;
    case terminal_reply::kind::other_keys_mode:
      other_keys_ = reply.flags;
      return false;
    case terminal_reply::kind::device_attributes:
      return true;
  }
  return false;
}

keyboard_protocol terminal_keyboard::switch_on_protocol() {
  if (kitty_flags_) {
    // Disambiguate (1) on top of whatever the terminal had; popped at every end.
    terminal_.write_all("\x1b[>1u");
    terminal_.add_keyboard_mode("\x1b[>1u", "\x1b[<u");
    decoder_.set_escape_prefix_is_alt(false);
    return keyboard_protocol::kitty;
  }
  if (other_keys_) {
    const std::string before = "\x1b[>4;" + std::to_string(*other_keys_) + "m";
    if (*other_keys_ != wanted_other_keys_level) {
      const std::string wanted = "\x1b[>4;" + std::to_string(wanted_other_keys_level) + "m";
      terminal_.write_all(wanted);
      terminal_.add_keyboard_mode(wanted, before);
    }
    decoder_.set_escape_prefix_is_alt(false);
    return keyboard_protocol::modify_other_keys;
  }
  return keyboard_protocol::legacy;
}

keyboard_protocol terminal_keyboard::negotiate_protocol() {
  ask_for_protocols();
  const auto give_up = key_decoder::clock::now() + longest_answer_wait;
  // An answer split after its ESC on a slow link must not become the Esc key.
  decoder_.set_escape_timeout(longest_answer_wait);
  // A resize meanwhile is left for the display.
  wait_request for_answers = wait_request::for_keys(give_up);
  for_answers.resizes = false;
  for (bool answered = false; !answered;) {
    while (auto reply = decoder_.take_reply()) answered = take_protocol_answer(*reply) || answered;
    if (answered || terminal_.gone() || key_decoder::clock::now() >= give_up) break;
    const wait_outcome outcome = waits_.wait(for_answers);
    if (outcome.event == wait_event::signal) break;
    if (outcome.event == wait_event::input_ready) take_typed();
  }
  decoder_.set_escape_timeout(key_decoder::default_escape_timeout);
  return switch_on_protocol();
}

void terminal_keyboard::take_typed() {
  char bytes[256];
  const std::size_t count = terminal_.read_some(bytes, sizeof bytes);
  if (count > 0) decoder_.feed({bytes, count}, key_decoder::clock::now());
}

key terminal_keyboard::read_key() {
  for (;;) {
    if (const int number = waits_.ending_signal(); number != 0) return signal_key(number);
    if (auto next = decoder_.poll(key_decoder::clock::now())) return *next;
    if (terminal_.gone()) return end_of_input_key;
    const wait_outcome outcome = waits_.wait(wait_request::for_keys(decoder_.next_deadline()));
    if (outcome.event == wait_event::resized) return resized_key;
    if (outcome.event == wait_event::input_ready) take_typed();
  }
}

bool terminal_keyboard::key_waiting() {
  if (waits_.ending_signal() != 0 || terminal_.gone()) return true;
  const wait_outcome outcome = waits_.wait(wait_request::look_for_keys());
  if (outcome.event == wait_event::input_ready) take_typed();
  // A partial sequence (a lone Esc) becomes a key within its deadline.
  return outcome.event == wait_event::signal || decoder_.holds_input() || terminal_.gone();
}

std::optional<key> terminal_keyboard::wait_with_keys_held(bool block) {
  if (const int number = waits_.ending_signal(); number != 0) return signal_key(number);
  if (terminal_.gone()) return end_of_input_key;
  if (!block) return std::nullopt;
  // Only a signal, a resize or a hang-up ends this wait; the keys stay in
  // the terminal. A terminal that went away ends the input.
  const wait_outcome outcome = waits_.wait(wait_request::keys_held());
  switch (outcome.event) {
    case wait_event::input_ready:
      return end_of_input_key;
    case wait_event::resized:
      return resized_key;
    case wait_event::signal:
      return signal_key(outcome.signal_number);
    default:
      return std::nullopt;
  }
}

void terminal_keyboard::discard_typed_ahead() {
  terminal_.discard_input();
  decoder_.reset();
}

}  // namespace tarvik
