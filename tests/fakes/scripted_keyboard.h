#pragma once
// A keyboard that plays back a script: keys, or lines for line mode.
// `typed_ahead()` marks a point in the script: discard_typed_ahead drops the
// keys before the next mark, as keys typed before a pause would be dropped.
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "support/platform/keyboard.h"

namespace tarvik::testing {

class scripted_keyboard : public keyboard {
 public:
  // Line mode: every read_line takes the next line.
  static scripted_keyboard with_lines(std::initializer_list<std::string> lines) {
    scripted_keyboard k;
    k.line_mode_ = true;
    k.lines_.assign(lines.begin(), lines.end());
    return k;
  }

  scripted_keyboard& type(std::string_view characters) {
    for (char c : characters) script_.push_back(key::character(static_cast<std::uint8_t>(c)));
    return *this;
  }
  scripted_keyboard& press(key k) {
    script_.push_back(k);
    return *this;
  }
  scripted_keyboard& press(extended_key e) { return press(key::special(e)); }
  // What comes after this mark is typed after a pause, not ahead of it.
  scripted_keyboard& pause() {
    script_.push_back(mark);
    return *this;
  }
  // Keys that are "waiting" now (for paste runs): all up to the next mark.
  key read_key() override;
  bool key_waiting() override { return !script_.empty() && !(script_.front() == mark); }
  void discard_typed_ahead() override;

  bool delivers_lines() const override { return line_mode_; }
  std::optional<std::string> read_line() override;
  int pending_signal() override { return signal_after_lines_; }

  // Line mode: runs `action` just before the line of that index (from 0) is
  // handed out, to change the world while the program waits.
  void before_line(std::size_t index, std::function<void()> action) {
    before_line_index_ = index;
    before_line_action_ = std::move(action);
  }

  // Line mode: after the last line, the wait ends with this signal.
  void end_lines_with_signal(int number) { signal_after_lines_ = number; }

  int keys_read = 0;
  int discards = 0;

 private:
  static constexpr key mark{key_kind::extended, 0xFF, extended_key::none};
  std::deque<key> script_;
  std::deque<std::string> lines_;
  bool line_mode_ = false;
  int signal_after_lines_ = 0;
  std::size_t lines_handed_out_ = 0;
  std::size_t before_line_index_ = 0;
  std::function<void()> before_line_action_;
};

}  // namespace tarvik::testing
