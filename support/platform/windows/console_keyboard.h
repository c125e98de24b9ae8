#pragma once
// The keyboard of a Windows console, read event by event (ReadConsoleInputW)
// with the console's own line editing, echo and Ctrl-C processing off, so
// that Ctrl-C comes as a key; Ctrl-Break comes from the control handler.
// Waiting is the waiter's, which hands over the console's input records when
// a wait elsewhere watches for the break; a resize among them is told to it,
// and the next wait for a key reports it.
#include <cstdint>
#include <deque>
#include <optional>

#include "support/platform/waiting_keyboard.h"
#include "support/platform/windows/console_waiter.h"
#include "support/platform/windows/key_translation.h"

namespace tarvik {

class console_keyboard final : public waiting_keyboard {
 public:
  // The waiter stays the caller's and is told of the keys while the keyboard
  // exists. The input mode found is put back by the destructor.
  console_keyboard(void* input, console_waiter& waits);
  ~console_keyboard() override;
  void discard_typed_ahead() override;
  // The records typed meanwhile are taken, their keys queued unread, for a
  // resize may come behind them; every little while the window should be
  // measured again (resized), as a console need not tell of every change.
  // A break key among them ends the wait (ctrl_break).
  std::optional<key> wait_with_keys_held(bool block) override;

 private:
  void take_typed() override;
  bool break_held() const override;
  bool gone() const override { return gone_; }
  std::optional<key> next_key() override;
  bool holds_keys() const override { return !keys_.empty(); }

  void* input_;
  console_waiter& console_waits_;
  key_translator translator_;
  std::deque<key> keys_;
  std::uint32_t saved_mode_ = 0;
  bool mode_saved_ = false;
  bool gone_ = false;
};

}  // namespace tarvik
