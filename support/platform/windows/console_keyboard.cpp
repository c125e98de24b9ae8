/*
 * Switches the console to raw input for the object's lifetime and turns its input records into a
 * queue of keys. take_typed() empties the console's buffer into keys_ and passes resizes to the
 * waiter; next_key() pops from the front, while wait_with_keys_held() leaves the queue unread. A
 * failed count or read sets gone_ for good, and read_key() then reports the end of input once the
 * queue is empty.
 */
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


// How often the window is measured while keys wait for it to grow.
constexpr std::chrono::milliseconds size_look_interval{250};

}  // namespace

console_keyboard::console_keyboard(void* input, console_waiter& waits)
    : waiting_keyboard(waits), input_(input), console_waits_(waits) {
  DWORD mode = 0;
  if (GetConsoleMode(as_handle(input_), &mode)) {
    saved_mode_ = mode;
    mode_saved_ = true;
    SetConsoleMode(as_handle(input_), raw_mode(mode));
  }
}

console_keyboard::~console_keyboard() {
  // Without a mode read at the start, saved_mode_ holds nothing worth putting back.
  if (mode_saved_) SetConsoleMode(as_handle(input_), saved_mode_);
}

void console_keyboard::take_typed() {
  // The break has no input record; it is queued ahead of the records still in the console.
  if (take_break_key()) keys_.push_back({key_kind::ctrl_break});
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(as_handle(input_), &waiting)) {
      gone_ = true;
      return;
    }
    // ReadConsoleInputW blocks on an empty buffer, so the count is asked before each read. With
    // 150 records waiting, the reads take 64, 64 and 22.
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
        console_waits_.console_resized();
        continue;
      }
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
      const console_key_event event{k.bKeyDown != FALSE, k.wVirtualKeyCode,
                                    static_cast<char16_t>(k.uChar.UnicodeChar),
                                    k.dwControlKeyState};
      // One record can stand for several presses: a count of 3 is translated three times, and a
      // count of 0 is treated as 1.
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

std::optional<key> console_keyboard::next_key() {
  if (keys_.empty()) return std::nullopt;
  const key next = keys_.front();
  keys_.pop_front();
  return next;
}

std::optional<key> console_keyboard::wait_with_keys_held(bool block) {
  if (std::optional<key> ended = held_wait_ended()) return ended;
  const wait_outcome outcome =
      wait_acting(block ? wait_request::for_keys(wait_request::clock::now() + size_look_interval)
                        : wait_request::look_for_keys());
  if (outcome.event == wait_event::input_ready) take_typed();
  if (outcome.event == wait_event::signal) return signal_key(outcome.signal_number);
  if (break_held()) return key{key_kind::ctrl_break};
  // Also reached when the interval runs out or a look finds nothing, so the caller measures the
  // window without a resize record. If take_typed() has just set gone_, the next call reports it
  // through held_wait_ended().
  return resized_key;
}

void console_keyboard::discard_typed_ahead() {
  // Typed-ahead input sits in two places, the console's buffer and keys_, and both must be
  // emptied.
  FlushConsoleInputBuffer(as_handle(input_));
  keys_.clear();
}

}  // namespace tarvik
