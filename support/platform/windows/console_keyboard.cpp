#include "support/platform/windows/console_keyboard.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "support/platform/windows/console_ends.h"

namespace tarvik {
namespace {

HANDLE as_handle(void* h) { return static_cast<HANDLE>(h); }

// Key events only, plus resizes; the user's quick-edit choice stays.
DWORD raw_mode(DWORD found) {
  return ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | (found & ENABLE_QUICK_EDIT_MODE);
}

constexpr DWORD records_per_read = 64;

key signal_key(int number) {
  return {key_kind::signal, static_cast<std::uint8_t>(number), extended_key::none};
}
constexpr key end_of_input_key{key_kind::end_of_input, 0, extended_key::none};
constexpr key resized_key{key_kind::resized, 0, extended_key::none};
constexpr key blink_due_key{key_kind::blink_due, 0, extended_key::none};

// How often the window is measured while keys wait for it to grow.
constexpr std::chrono::milliseconds size_look_interval{250};

}  // namespace

console_keyboard::console_keyboard(void* input, console_waiter& waits)
    : input_(input), waits_(waits) {
  DWORD mode = 0;
  if (GetConsoleMode(as_handle(input_), &mode)) {
    saved_mode_ = mode;
    mode_saved_ = true;
    SetConsoleMode(as_handle(input_), raw_mode(mode));
  }
  waits_.watch_keys(this);
}

console_keyboard::~console_keyboard() {
  waits_.watch_keys(nullptr);
  if (mode_saved_) SetConsoleMode(as_handle(input_), saved_mode_);
}

void console_keyboard::take_typed() {
  if (take_break_key()) keys_.push_back({key_kind::ctrl_break});
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(as_handle(input_), &waiting)) {
      gone_ = true;
      return;
    }
    if (waiting == 0) return;
    INPUT_RECORD records[records_per_read];
    DWORD got = 0;
    if (!ReadConsoleInputW(as_handle(input_), records, records_per_read, &got) || got == 0) {
      gone_ = true;
      return;
    }
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        waits_.console_resized();
        continue;
      }
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
      const console_key_event event{k.bKeyDown != FALSE, k.wVirtualKeyCode,
                                    static_cast<char16_t>(k.uChar.UnicodeChar),
                                    k.dwControlKeyState};
      const WORD repeats = std::max<WORD>(k.wRepeatCount, 1);
      for (WORD r = 0; r < repeats; ++r) {
        if (auto translated = translator_.translate(event)) keys_.push_back(*translated);
      }
    }
  }
}

bool console_keyboard::break_held() const {
  return std::any_of(keys_.begin(), keys_.end(), is_break_key);
}

key console_keyboard::read_key() {
  for (;;) {
    if (const int number = waits_.ending_signal(); number != 0) return signal_key(number);
    if (!keys_.empty()) {
      const key next = keys_.front();
      keys_.pop_front();
      return next;
    }
    if (gone_) return end_of_input_key;
    const wait_outcome outcome = waits_.wait(wait_request::for_keys(std::nullopt));
    if (outcome.event == wait_event::resized) return resized_key;
    if (outcome.event == wait_event::blink_due) return blink_due_key;
    if (outcome.event == wait_event::input_ready) take_typed();
  }
}

bool console_keyboard::key_waiting() {
  if (waits_.ending_signal() != 0 || gone_) return true;
  const wait_outcome outcome = waits_.wait(wait_request::look_for_keys());
  if (outcome.event == wait_event::input_ready) take_typed();
  return outcome.event == wait_event::signal || !keys_.empty() || gone_;
}

std::optional<key> console_keyboard::wait_with_keys_held(bool block) {
  if (const int number = waits_.ending_signal(); number != 0) return signal_key(number);
  // The way out while the notice shows: the break ends the program at once.
  if (break_held()) return key{key_kind::ctrl_break};
  if (gone_) return end_of_input_key;
  const wait_outcome outcome =
      waits_.wait(block ? wait_request::for_keys(wait_request::clock::now() + size_look_interval)
                        : wait_request::look_for_keys());
  if (outcome.event == wait_event::input_ready) take_typed();
  if (outcome.event == wait_event::signal) return signal_key(outcome.signal_number);
  if (break_held()) return key{key_kind::ctrl_break};
  return resized_key;
}

void console_keyboard::discard_typed_ahead() {
  FlushConsoleInputBuffer(as_handle(input_));
  keys_.clear();
}

}  // namespace tarvik
