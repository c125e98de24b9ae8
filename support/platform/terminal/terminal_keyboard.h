#pragma once
// The keyboard of a real terminal: its bytes decoded into PC keys. Waiting
// is the waiter's (never spins) until a key, the Esc deadline, a resize or a
// signal; a wait elsewhere that watches for the break hands the bytes over
// to be decoded here. What one read leaves unfinished (a sequence or a UTF-8
// character split across reads) stays in the decoder and is joined with the
// next read within the Esc deadline.
#include <chrono>
#include <optional>

#include "support/platform/screen_device.h"
#include "support/platform/terminal/key_decoder.h"
#include "support/platform/terminal/tty.h"
#include "support/platform/waiter.h"

namespace tarvik {

// What the terminal was found to send, at start.
enum class keyboard_protocol : std::uint8_t {
  legacy,             // Esc and Alt by the Esc deadline
  kitty,              // the kitty protocol's disambiguate level, pushed
  modify_other_keys,  // xterm's modifyOtherKeys at level 2
};

class terminal_keyboard : public window_keyboard, private typed_keys {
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
  // and xterm's modifyOtherKeys behind one device attributes query, waits
  // for the answers, and switches on what the terminal has (the tty switches
  // it off at every end). Keys typed meanwhile stay typed ahead.
  keyboard_protocol negotiate_protocol();
  // The parts of it: the queries; an answer taken (true: the last one);
  // and what the answers found switched on.
  void ask_for_protocols();
  bool take_protocol_answer(const terminal_reply& reply);
  keyboard_protocol switch_on_protocol();

  // A key; or signal (SIGHUP, SIGTERM, SIGINT or SIGQUIT recorded, code =
  // its number); or resized; or end_of_input when the terminal went away.
  key read_key() override;
  bool key_waiting() override;
  void discard_typed_ahead() override;
  // The keys stay in the terminal: no byte is read.
  std::optional<key> wait_with_keys_held(bool block) override;

 private:
  void take_typed() override;
  bool break_held() const override { return decoder_.holds_break(); }
  bool gone() const override { return terminal_.gone(); }

  tty& terminal_;
  waiter& waits_;
  key_decoder decoder_;
  std::optional<int> kitty_flags_, other_keys_;
};

}  // namespace tarvik
