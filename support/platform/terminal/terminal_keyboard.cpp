#include "support/platform/terminal/terminal_keyboard.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tarvik {

terminal_keyboard::terminal_keyboard(tty& terminal, waiter& waits)
    : waiting_keyboard(waits), terminal_(terminal) {
  terminal_.expect_answers_for(this);
}

terminal_keyboard::~terminal_keyboard() { terminal_.expect_answers_for(nullptr); }

void terminal_keyboard::ask_for_protocol() {
  protocol_.send_queries(terminal_, decoder_, key_decoder::clock::now());
}

void terminal_keyboard::take_typed() {
  char bytes[256];
  const std::size_t count = terminal_.read_some(bytes, sizeof bytes);
  read_took_all_ = count > 0 && count < sizeof bytes;
  if (count == 0) return;
  decoder_.feed({bytes, count}, key_decoder::clock::now());
  protocol_.take_answers(terminal_, decoder_);
}

// Keys that come meanwhile are typed ahead: an end drops them with the
// mode, a stop keeps them for after.
void terminal_keyboard::take_late_answers() {
  protocol_.close();
  const auto now = key_decoder::clock::now();
  const auto until = std::min(now + keyboard_negotiation::longest_wait_at_end, protocol_.give_up());
  char bytes[256];
  while (protocol_.awaiting(decoder_, key_decoder::clock::now()) && !terminal_.gone() &&
         key_decoder::clock::now() < until) {
    const std::size_t count = terminal_.read_within(bytes, sizeof bytes, until);
    if (count == 0) continue;
    decoder_.feed({bytes, count}, key_decoder::clock::now());
    protocol_.take_answers(terminal_, decoder_);
  }
}

std::optional<wait_request::clock::time_point> terminal_keyboard::key_deadline() {
  auto deadline = decoder_.next_deadline();
  if (deadline && protocol_.awaiting(decoder_, key_decoder::clock::now())) {
    deadline = std::min(*deadline, protocol_.give_up());
  }
  return deadline;
}

std::optional<key> terminal_keyboard::next_key() {
  const auto now = key_decoder::clock::now();
  protocol_.awaiting(decoder_, now);  // the Esc deadline as it stands now
  return decoder_.poll(now);
}

std::optional<key> terminal_keyboard::wait_with_keys_held(bool block) {
  if (std::optional<key> ended = held_wait_ended()) return ended;
  if (!block) return std::nullopt;
  // Only a signal, a resize, a hang-up or a break key ends this wait. A
  // terminal that went away ends the input.
  const wait_outcome outcome = wait_acting(wait_request::keys_held());
  switch (outcome.event) {
    case wait_event::input_ready:
      return end_of_input_key;
    case wait_event::resized:
      return resized_key;
    case wait_event::signal:
      return signal_key(outcome.signal_number);
    case wait_event::break_typed:
      return key{key_kind::ctrl_break};
    default:
      return std::nullopt;
  }
}

void terminal_keyboard::discard_typed_ahead() {
  terminal_.discard_input();
  decoder_.reset();
}

}  // namespace tarvik
