#pragma once
// The keyboard of a real terminal: its bytes decoded into PC keys. Waiting
// is the waiter's (never spins) until a key, the Esc deadline, a resize or a
// signal; a wait elsewhere that watches for the break hands the bytes over
// to be decoded here. What one read leaves unfinished (a sequence or a UTF-8
// character split across reads) stays in the decoder and is joined with the
// next read within the Esc deadline.
#include <chrono>
#include <optional>

#include <utility>

#include "support/platform/terminal/key_decoder.h"
#include "support/platform/terminal/terminal_keyboard_protocol.h"
#include "support/platform/terminal/tty.h"
#include "support/platform/waiting_keyboard.h"

namespace tarvik {

class terminal_keyboard final : public waiting_keyboard, private terminal_answers {
 public:
  // The tty and the waiter stay the caller's; the waiter is told of the keys
  // for as long as the keyboard exists.
  terminal_keyboard(tty& terminal, waiter& waits);
  ~terminal_keyboard() override;

  // In raw mode, before the first key is read: asks which keyboard protocol
  // the terminal has, and returns at once. The answers are taken with the
  // keys, whenever they come (terminal_keyboard_protocol.h); before the mode
  // is put back, one still on its way is waited for briefly.
  void ask_for_protocol();
  keyboard_protocol protocol() const { return protocol_.protocol(); }

  // Signals are SIGHUP, SIGTERM, SIGINT or SIGQUIT; end_of_input comes when
  // the terminal went away.
  void discard_typed_ahead() override;
  // The bytes typed meanwhile are taken only to look for the break keys:
  // every key waits in the decoder, unread, until the screen shows again.
  std::optional<key> wait_with_keys_held(bool block) override;

 private:
  void take_typed() override;
  bool break_held() const override { return decoder_.holds_break(); }
  bool gone() const override { return terminal_.gone(); }
  void take_late_answers() override;
  std::optional<key> next_key() override;
  bool holds_keys() const override { return decoder_.holds_input(); }
  // The decoder's, or sooner the moment answers are no longer awaited (its
  // Esc deadline shortens then).
  std::optional<wait_request::clock::time_point> key_deadline() override;
  // A read that did not fill its buffer took all there was: the keys of
  // that read are answered without another look. Once only, so that a
  // caller asking again and again sees the keys that came since.
  bool look_needed() override { return !std::exchange(read_took_all_, false); }

  tty& terminal_;
  key_decoder decoder_;
  keyboard_negotiation protocol_;
  // The last read took fewer bytes than it could: nothing more was there.
  bool read_took_all_ = false;
};

}  // namespace tarvik
