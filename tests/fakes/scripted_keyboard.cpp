/*
 * Plays back queued keys and lines; marks divide the keys into bursts and are never returned as
 * keys.
 */
#include "fakes/scripted_keyboard.h"

namespace tarvik::testing {

key scripted_keyboard::read_key() {
  while (!script_.empty() && script_.front() == mark) script_.pop_front();
  if (script_.empty()) {
    if (signal_after_lines_)
      return {key_kind::signal, static_cast<std::uint8_t>(signal_after_lines_)};
    return {key_kind::end_of_input};
  }
  key k = script_.front();
  script_.pop_front();
  ++keys_read;
  return k;
}

// Stops at the mark without removing it, so key_waiting stays false until read_key skips it.
void scripted_keyboard::discard_typed_ahead() {
  ++discards;
  while (!script_.empty() && !(script_.front() == mark)) script_.pop_front();
}

std::optional<std::string> scripted_keyboard::read_line() {
  // Index 0 acts before the first line, even if none is queued.
  if (before_line_action_ && lines_handed_out_ == before_line_index_) before_line_action_();
  ++lines_handed_out_;
  if (lines_.empty()) return std::nullopt;
  std::string line = lines_.front();
  lines_.pop_front();
  return line;
}

}  // namespace tarvik::testing
