/*
 * Hands out one key at a time from what the host has typed, sleeping in the waiter between looks.
 * Both read_key() and key_waiting() wait through wait_acting(), which deals with typed bytes and
 * reactions itself and returns the other outcomes. An ending signal is tested ahead of the queue,
 * so it overtakes keys already taken.
 */
#include "support/platform/waiting_keyboard.h"

namespace tarvik {

waiting_keyboard::waiting_keyboard(waiter& waits) : waits_(waits) { waits_.watch_keys(this); }

waiting_keyboard::~waiting_keyboard() { waits_.watch_keys(nullptr); }

key waiting_keyboard::read_key() {
  for (;;) {
    if (const int number = waits_.ending_signal(); number != 0) return signal_key(number);
    // Tested before gone(), so keys taken before the keyboard went away are still read.
    if (std::optional<key> next = next_key()) return *next;
    if (gone()) return end_of_input_key;
    switch (wait_acting(wait_request::for_keys(key_deadline())).event) {
      case wait_event::resized:
        return resized_key;
      case wait_event::blink_due:
        return blink_due_key;
      case wait_event::input_ready:
        take_typed();
        break;
      default:
        break;  // a deadline passed, or a signal: looked at above
    }
  }
}

bool waiting_keyboard::key_waiting() {
  // A signal or a lost keyboard counts as a key, since read_key() then returns without waiting.
  if (waits_.ending_signal() != 0 || gone() || holds_keys()) return true;
  if (!look_needed()) return false;
  const wait_outcome outcome = wait_acting(wait_request::look_for_keys());
  if (outcome.event == wait_event::input_ready) take_typed();
  return outcome.event == wait_event::signal || holds_keys() || gone();
}

wait_outcome waiting_keyboard::wait_acting(const wait_request& request) {
  for (;;) {
    const wait_outcome outcome = waits_.wait(request);
    if (outcome.event == wait_event::keys_typed) {
      // The loop then waits again with the same request, so its deadline is not extended.
      take_typed();
    } else if (waiter::is_reaction(outcome.event)) {
      waits_.react(outcome.event);  // the stop: the display is the run's
    } else {
      return outcome;
    }
  }
}

std::optional<key> waiting_keyboard::held_wait_ended() const {
  if (const int number = waits_.ending_signal(); number != 0) return signal_key(number);
  // The way out while the notice shows: the break ends the program at once.
  if (break_held()) return key{key_kind::ctrl_break};
  if (gone()) return end_of_input_key;
  return std::nullopt;
}

}  // namespace tarvik
