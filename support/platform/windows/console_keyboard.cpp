#include "support/platform/windows/console_keyboard.h"

#include <windows.h>

#include <algorithm>

#include "support/platform/windows/console_display.h"
#include "support/platform/windows/console_ends.h"

namespace tarvik {
namespace {

HANDLE as_handle(void* h) { return static_cast<HANDLE>(h); }

// Key events only, plus resizes; the user's quick-edit choice stays.
DWORD raw_mode(DWORD found) {
  return ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | (found & ENABLE_QUICK_EDIT_MODE);
}

}  // namespace

console_keyboard::console_keyboard(void* input, console_display* shown)
    : input_(input), shown_(shown), waiter_(input) {
  DWORD mode = 0;
  if (GetConsoleMode(as_handle(input_), &mode)) {
    saved_mode_ = mode;
    mode_saved_ = true;
    SetConsoleMode(as_handle(input_), raw_mode(mode));
  }
}

console_keyboard::~console_keyboard() {
  if (mode_saved_) SetConsoleMode(as_handle(input_), saved_mode_);
}

void console_keyboard::read_available() {
  if (take_break_key()) keys_.push_back({key_kind::ctrl_break});
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(as_handle(input_), &waiting)) {
      gone_ = true;
      return;
    }
    if (waiting == 0) return;
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(as_handle(input_), records, 64, &got) || got == 0) {
      gone_ = true;
      return;
    }
    for (DWORD i = 0; i < got; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        if (shown_) shown_->refresh();
        continue;
      }
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
      const console_key_event event{k.bKeyDown != FALSE, k.wVirtualKeyCode,
                                    static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState};
      const WORD repeats = std::max<WORD>(k.wRepeatCount, 1);
      for (WORD r = 0; r < repeats; ++r) {
        if (auto translated = translator_.translate(event)) keys_.push_back(*translated);
      }
    }
  }
}

key console_keyboard::read_key() {
  for (;;) {
    if (const int number = recorded_end(); number != 0) {
      return {key_kind::signal, static_cast<std::uint8_t>(number), extended_key::none};
    }
    if (keys_.empty()) read_available();
    if (!keys_.empty()) {
      const key next = keys_.front();
      keys_.pop_front();
      return next;
    }
    if (gone_) return {key_kind::end_of_input, 0, extended_key::none};
    const auto deadline = shown_ ? shown_->next_blink() : std::nullopt;
    if (waiter_.wait(deadline) == console_waiter::woke::timeout && shown_) shown_->blink_tick();
  }
}

bool console_keyboard::key_waiting() {
  if (recorded_end() != 0 || gone_) return true;
  read_available();
  return !keys_.empty() || gone_;
}

void console_keyboard::discard_typed_ahead() {
  FlushConsoleInputBuffer(as_handle(input_));
  keys_.clear();
}

bool console_keyboard::break_waiting() {
  read_available();
  return std::any_of(keys_.begin(), keys_.end(), [](const key& k) {
    return k.kind == key_kind::ctrl_break || (k.kind == key_kind::character && k.code == 3);
  });
}

}  // namespace tarvik
