#pragma once
// Turns the bytes a terminal sends into PC keys. Pure: bytes and the time they
// came are its inputs, so a lone Esc is told from the start of a sequence by
// a deadline the caller waits for, never by a sleep in here.
//
// What it understands: ASCII, control bytes (0x7F and 0x08 are Backspace, 8),
// UTF-8 (a character without a CP437 code, or broken UTF-8, gives `other`; one
// whose CP437 code is a control code gives a `glyph` key), Alt as an Esc
// prefix, and the CSI / SS3 forms of xterm, the VT220, the Linux console and
// rxvt for the cursor, editing and function keys with their modifiers. The
// "CSI code ; modifiers u" form is read as the kitty keyboard protocol's
// "disambiguate" level sends it: Esc, Ctrl and Alt with a key, Enter, Tab and
// Backspace with modifiers, Ctrl-Pause as Ctrl-Break and the keypad's own
// codes as the PC's keypad keys; a Ctrl key gives the same key as its legacy
// control byte, so Ctrl-C is character 3 either way. Anything else that looks
// like a sequence becomes one `other` key, never stray characters.
//
// The terminal's answers to the start-up queries (the kitty protocol's
// "CSI ? flags u", xterm's modifyOtherKeys "CSI > 4 ; value m" and the
// primary device attributes "CSI ? ... c") are no
// keys: they are kept apart, for take_reply().
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "support/platform/keyboard.h"

namespace tarvik {

// An answer of the terminal to a query, taken out of the key stream.
struct terminal_reply {
  enum class kind : std::uint8_t {
    keyboard_flags,     // CSI ? flags u: the kitty protocol is there, `flags` in force
    device_attributes,  // CSI ? ... c: the answer every terminal gives, last
    // CSI > 4 ; value m: xterm's modifyOtherKeys is there, `flags` its value
    // (2: keys with modifiers come as CSI 27 ; m ; code ~, Alt among them)
    other_keys_mode,
  };
  kind what;
  int flags = 0;
  friend bool operator==(const terminal_reply&, const terminal_reply&) = default;
};

class key_decoder {
 public:
  using clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds default_escape_timeout{50};

  explicit key_decoder(std::chrono::milliseconds escape_timeout = default_escape_timeout)
      : escape_timeout_(escape_timeout) {}

  // Bytes that arrived at `now`. A partial sequence whose deadline passed
  // before `now` is settled first.
  void feed(std::string_view bytes, clock::time_point now);

  // The next decoded key, if there is one at `now`.
  std::optional<key> poll(clock::time_point now);

  // When a partial sequence (a lone Esc, say) will be settled on its own;
  // nothing when no bytes wait.
  std::optional<clock::time_point> next_deadline() const;

  // A decoded key, or the start of one, is held.
  bool holds_input() const { return !ready_.empty() || state_ != state::ground; }

  // Whether a break key waits: Ctrl-C, or Ctrl-Break where the terminal sends it.
  bool holds_break() const;

  // The next answer of the terminal to a query, in the order they came.
  std::optional<terminal_reply> take_reply();

  // A longer deadline while answers to queries are awaited over a slow link
  // (an answer split after its ESC must not become the Esc key); it applies
  // at once, to what is held too.
  void set_escape_timeout(std::chrono::milliseconds timeout) { escape_timeout_ = timeout; }

  // Whether an Esc that a character follows within the deadline is Alt with
  // that character, as legacy terminals send Alt. Where the terminal sends
  // Alt in a form of its own (the kitty protocol, modifyOtherKeys), Esc then
  // a letter typed at once is Esc, then the letter: no key is lost.
  void set_escape_prefix_is_alt(bool is_alt) { escape_prefix_is_alt_ = is_alt; }

  // Forgets everything held (keys typed ahead are being discarded).
  void reset();

 private:
  enum class state : std::uint8_t {
    ground,
    escape,          // ESC
    escape_escape,   // ESC ESC: Alt with Esc, or Alt with a sequence
    csi,             // ESC [ ...
    ss3,             // ESC O ...
    linux_function,  // ESC [ [ : the Linux console's F1 to F5
    utf8,
  };

  void take(std::uint8_t byte);
  void take_in_ground(std::uint8_t byte);
  void take_in_sequence(std::uint8_t byte);
  void take_in_utf8(std::uint8_t byte);
  void start_utf8(std::uint8_t lead);
  void finish_sequence(char final_byte);
  void settle();  // the deadline passed: a partial sequence becomes what it can
  void emit(key k);
  void emit_typed(char32_t code_point);  // with Alt when an Esc prefix came
  bool finish_reply(char final_byte);
  void back_to_ground();

  std::chrono::milliseconds escape_timeout_;
  bool escape_prefix_is_alt_ = true;
  std::deque<key> ready_;
  std::deque<terminal_reply> replies_;
  clock::time_point last_byte_{};

  state state_ = state::ground;
  bool alt_ = false;         // an Esc prefix came before what is being read
  std::string parameters_;   // parameter and intermediate bytes of a sequence
  bool too_long_ = false;    // a sequence longer than any key's: ignored whole
  char32_t code_point_ = 0;  // UTF-8 being read
  int continuation_left_ = 0;
  std::uint8_t next_low_ = 0x80, next_high_ = 0xBF;  // allowed range of the next byte
};

}  // namespace tarvik
