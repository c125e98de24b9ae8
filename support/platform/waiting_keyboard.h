#pragma once
// What the keyboards of a window share (a terminal's, terminal/, and the
// Windows console's, windows/): a key is read by taking what the host has
// typed until a key is there, waiting between for the keys, a resize, the
// blink's turn or a signal, each reported to the presenter; a stop that a
// wait reports is handed to the run's reactions (waiter::react). The bytes
// that a wait elsewhere reports typed while it watches for the break are
// handed here by those reactions (take_typed). Each host's keyboard only
// takes and decodes its input.
#include <chrono>
#include <optional>

#include "support/platform/screen_device.h"
#include "support/platform/waiter.h"

namespace tarvik {

class waiting_keyboard : public window_keyboard, protected typed_keys {
 public:
  waiting_keyboard(const waiting_keyboard&) = delete;
  waiting_keyboard& operator=(const waiting_keyboard&) = delete;

  // A key; or signal (an ending signal recorded, code = its number); or
  // resized, or blink_due, for the presenter; or end_of_input when the
  // keyboard went away.
  key read_key() final;
  bool key_waiting() final;

 protected:
  // The waiter stays the caller's; it is told of the keys for as long as
  // the keyboard exists.
  explicit waiting_keyboard(waiter& waits);
  ~waiting_keyboard() override;

  // Takes the bytes that are there; called only when some are.
  void take_typed() override = 0;
  // A wait of the keyboard's own: the bytes it reports typed are taken, a
  // stop carried out (waiter::react), until anything else ends it.
  wait_outcome wait_acting(const wait_request& request);

  // The next key of what was taken, if one is complete.
  virtual std::optional<key> next_key() = 0;
  // Whether what was taken holds keys not yet read (or a part of one that
  // becomes a key within its deadline).
  virtual bool holds_keys() const = 0;
  // When a wait for keys ends by itself (a sequence's deadline); none: never.
  virtual std::optional<wait_request::clock::time_point> key_deadline() { return std::nullopt; }
  // Whether key_waiting() must look at the host for keys, or knows that
  // nothing more came since the last take.
  virtual bool look_needed() { return true; }

  // The ends of a wait with the keys held, before it waits: a signal, the
  // break typed, the keyboard gone; none when nothing has ended it yet.
  std::optional<key> held_wait_ended() const;

  static key signal_key(int number) {
    return {key_kind::signal, static_cast<std::uint8_t>(number), extended_key::none};
  }
  static constexpr key end_of_input_key{key_kind::end_of_input, 0, extended_key::none};
  static constexpr key resized_key{key_kind::resized, 0, extended_key::none};
  static constexpr key blink_due_key{key_kind::blink_due, 0, extended_key::none};

  waiter& waits_;
};

}  // namespace tarvik
