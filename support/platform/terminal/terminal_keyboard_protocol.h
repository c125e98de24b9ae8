#pragma once
// Asking the terminal which keyboard protocol it has, without waiting for
// it: the queries go out at start and the first screen follows at once; the
// answers are taken whenever they arrive (the decoder keeps them apart from
// the keys), and a protocol is switched on the moment its answer comes. Keys
// before that are read in the legacy forms. A terminal that never answers
// costs nothing.
#include <chrono>
#include <cstdint>

#include "support/platform/terminal/key_decoder.h"
#include "support/platform/terminal/tty.h"

namespace tarvik {

// What the terminal was found to send.
enum class keyboard_protocol : std::uint8_t {
  legacy,             // Esc and Alt by the Esc deadline
  kitty,              // the kitty protocol's disambiguate level, pushed
  modify_other_keys,  // xterm's modifyOtherKeys at level 2
};

class keyboard_negotiation {
 public:
  using clock = key_decoder::clock;

  // A terminal answers the device attributes query within its round trip:
  // one that has not answered in this time never will, and is no longer
  // waited for.
  static constexpr std::chrono::milliseconds longest_answer_wait{1000};
  // An end while an answer is on its way waits for it this long at most, so
  // that a late answer does not reach the shell.
  static constexpr std::chrono::milliseconds longest_wait_at_end{100};

  // Asks for the kitty protocol and xterm's modifyOtherKeys behind one device
  // attributes query, the answer every terminal gives last. Until that
  // answer (or the longest wait), an Esc the decoder holds waits as long as
  // an answer may take: an answer split after its ESC on a slow link must
  // not become the Esc key.
  void send_queries(tty& terminal, key_decoder& decoder, clock::time_point now);

  // Acts on the answers the decoder took out of the bytes: the protocol
  // whose answer came is switched on (the tty switches it off at every
  // end); the device attributes close the negotiation.
  void take_answers(tty& terminal, key_decoder& decoder);

  // Whether an answer is still awaited at `now`; past the longest wait the
  // terminal is taken to answer nothing, and the decoder's Esc deadline is
  // the usual one again.
  bool awaiting(key_decoder& decoder, clock::time_point now);
  // When awaiting() will give up; only while it has not.
  clock::time_point give_up() const { return give_up_; }

  // The end (or a stop) is here: answers still taken, none acted on.
  void close() { closed_ = true; }

  keyboard_protocol protocol() const { return protocol_; }

 private:
  void answered(key_decoder& decoder);

  bool sent_ = false;
  bool answered_ = false;
  bool closed_ = false;
  clock::time_point give_up_{};
  keyboard_protocol protocol_ = keyboard_protocol::legacy;
};

}  // namespace tarvik
