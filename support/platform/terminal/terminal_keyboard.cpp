#include "support/platform/terminal/terminal_keyboard.h"

namespace tarvik {

terminal_keyboard::terminal_keyboard(tty& terminal, waiter& waits) : terminal_(terminal), waits_(waits) {
  waits_.watch_keys(this);
}

terminal_keyboard::~terminal_keyboard() { waits_.watch_keys(nullptr); }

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
