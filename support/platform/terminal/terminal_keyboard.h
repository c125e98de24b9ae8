#pragma once
// The keyboard of a real terminal: its bytes decoded into PC keys. Waiting
// is the waiter's (never spins) until a key, the Esc deadline, or a signal;
// a wait elsewhere that watches for the break hands the bytes over to be
// decoded here. What one read leaves unfinished (a sequence or a UTF-8
// character split across reads) stays in the decoder and is joined with the
// next read within the Esc deadline.
#include <chrono>

#include "support/platform/keyboard.h"
#include "support/platform/terminal/key_decoder.h"
#include "support/platform/terminal/terminal_display.h"
#include "support/platform/terminal/tty.h"
#include "support/platform/waiter.h"

namespace tarvik {

// What the terminal was found to send, at start.
enum class keyboard_protocol : std::uint8_t {
  legacy,            // Esc and Alt by the Esc deadline
  kitty,             // the kitty protocol's disambiguate level, pushed
  modify_other_keys, // xterm's modifyOtherKeys at level 2
};

class terminal_keyboard : public keyboard, private typed_keys {
 public:
  // The tty and the waiter stay the caller's; the waiter is told of the keys
  // for as long as the keyboard exists.
  terminal_keyboard(tty& terminal, waiter& waits);
  ~terminal_keyboard() override;
  terminal_keyboard(const terminal_keyboard&) = delete;
  terminal_keyboard& operator=(const terminal_keyboard&) = delete;

  // Longest wait for the terminal's answers at start: a terminal answers the
  // device attributes query within its round trip, so this is only ever
  // waited for in full where the terminal answers nothing at all.
  static constexpr std::chrono::milliseconds longest_answer_wait{1000};

  // In raw mode, before the first key is read: asks for the kitty protocol
  // and xterm's modifyOtherKeys behind one device attributes query, and
  // switches on what the terminal has (the tty switches it off at every
  // end). Keys typed meanwhile stay typed ahead.
  keyboard_protocol negotiate_protocol();

  // While `display` shows its notice that the terminal is too small, keys
  // wait unread (nullptr: never).
  void hold_keys_while_too_small(const terminal_display* display) { display_ = display; }

  // A key; or signal (SIGHUP, SIGTERM recorded, code = its number);
  // or end_of_input when the terminal went away.
  key read_key() override;
  bool key_waiting() override;
  void discard_typed_ahead() override;

 private:
  void take_typed() override;
  bool break_held() const override { return decoder_.holds_break(); }
  bool gone() const override { return terminal_.gone(); }
  bool held() const { return display_ != nullptr && display_->keys_wait(); }

  tty& terminal_;
  waiter& waits_;
  key_decoder decoder_;
  const terminal_display* display_ = nullptr;
};

}  // namespace tarvik
