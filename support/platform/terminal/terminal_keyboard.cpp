#include "support/platform/terminal/terminal_keyboard.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace tarvik {

namespace {
key signal_key(int number) {
  return {key_kind::signal, static_cast<std::uint8_t>(number), extended_key::none};
}
constexpr key end_of_input_key{key_kind::end_of_input, 0, extended_key::none};
constexpr key resized_key{key_kind::resized, 0, extended_key::none};
constexpr key blink_due_key{key_kind::blink_due, 0, extended_key::none};
}  // namespace

terminal_keyboard::terminal_keyboard(tty& terminal, waiter& waits)
    : terminal_(terminal), waits_(waits) {
  waits_.watch_keys(this);
  terminal_.expect_answers_for(this);
}

terminal_keyboard::~terminal_keyboard() {
  terminal_.expect_answers_for(nullptr);
  waits_.watch_keys(nullptr);
}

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

std::optional<key_decoder::clock::time_point> terminal_keyboard::key_deadline() {
  auto deadline = decoder_.next_deadline();
  if (deadline && protocol_.awaiting(decoder_, key_decoder::clock::now())) {
    deadline = std::min(*deadline, protocol_.give_up());
  }
  return deadline;
}

key terminal_keyboard::read_key() {
  for (;;) {
    if (const int number = waits_.ending_signal(); number != 0) return signal_key(number);
    const auto now = key_decoder::clock::now();
    protocol_.awaiting(decoder_, now);  // the Esc deadline as it stands now
    if (auto next = decoder_.poll(now)) return *next;
    if (terminal_.gone()) return end_of_input_key;
    const wait_outcome outcome = waits_.wait(wait_request::for_keys(key_deadline()));
    if (outcome.event == wait_event::resized) return resized_key;
    if (outcome.event == wait_event::blink_due) return blink_due_key;
    if (outcome.event == wait_event::input_ready) take_typed();
  }
}

bool terminal_keyboard::key_waiting() {
  if (waits_.ending_signal() != 0 || terminal_.gone()) return true;
  if (decoder_.holds_input()) return true;
  // A read that did not fill its buffer took all there was: the keys of this
  // read are answered without another look. Once only, so that a caller
  // asking again and again sees the keys that came since.
  if (std::exchange(read_took_all_, false)) return false;
  const wait_outcome outcome = waits_.wait(wait_request::look_for_keys());
  if (outcome.event == wait_event::input_ready) take_typed();
  // A partial sequence (a lone Esc) becomes a key within its deadline.
  return outcome.event == wait_event::signal || decoder_.holds_input() || terminal_.gone();
}

std::optional<key> terminal_keyboard::wait_with_keys_held(bool block) {
  if (const int number = waits_.ending_signal(); number != 0) return signal_key(number);
  if (break_held()) return key{key_kind::ctrl_break};
  if (terminal_.gone()) return end_of_input_key;
  if (!block) return std::nullopt;
  // Only a signal, a resize, a hang-up or a break key ends this wait. A
  // terminal that went away ends the input.
  const wait_outcome outcome = waits_.wait(wait_request::keys_held());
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
