#include "support/platform/terminal/terminal_keyboard.h"

#include <utility>

#include "support/platform/host/signals.h"

namespace tarvik {

terminal_keyboard::terminal_keyboard(tty& terminal, std::function<void()> redraw)
    : terminal_(terminal), redraw_(std::move(redraw)) {}

void terminal_keyboard::read_available() {
  char bytes[256];
  const std::size_t count = terminal_.read_some(bytes, sizeof bytes);
  if (count > 0) decoder_.feed({bytes, count}, key_decoder::clock::now());
}

key terminal_keyboard::read_key() {
  for (;;) {
    if (const int number = recorded_signal(); number != 0) {
      return {key_kind::signal, static_cast<std::uint8_t>(number), extended_key::none};
    }
    if (redraw_) redraw_();  // does nothing unless the terminal was resized
    if (auto next = decoder_.poll(key_decoder::clock::now())) return *next;
    if (terminal_.gone()) return {key_kind::end_of_input, 0, extended_key::none};
    if (terminal_.wait(decoder_.next_deadline()) == tty::wait_result::input) read_available();
  }
}

bool terminal_keyboard::key_waiting() {
  if (recorded_signal() != 0 || terminal_.gone()) return true;
  if (terminal_.readable()) read_available();
  // A partial sequence (a lone Esc) becomes a key within its deadline.
  return decoder_.holds_input() || terminal_.gone();
}

bool terminal_keyboard::break_waiting() {
  if (terminal_.readable()) read_available();
  return decoder_.holds_character(3);
}

void terminal_keyboard::discard_typed_ahead() {
  terminal_.discard_input();
  decoder_.reset();
}

}  // namespace tarvik
