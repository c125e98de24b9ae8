#pragma once
// The keyboard as the support layer sees it: PC keys, one at a time, or whole
// lines when the input is not a terminal.
#include <cstdint>
#include <optional>
#include <string>

namespace tarvik {

enum class key_kind : std::uint8_t {
  character,  // a key that gives a character code 0 to 255, control codes included
  // A character the terminal sent as text whose CP437 code is a control code
  // (below 32, or 127): a pasted heart is code 3, typed as the heart, never
  // taken as Ctrl-C. `code` holds the CP437 code.
  glyph,
  extended,  // a key that gives no character: see extended_key
  ctrl_break,
  end_of_input,  // the input has ended (a closed pipe, a terminal that went away)
  // A signal that ends the program (SIGHUP, SIGTERM, SIGINT or SIGQUIT, or
  // an end of the Windows console) arrived while waiting; `code` holds the number.
  signal,
  // The window was resized: only a host's keyboard returns it, to the
  // presenter, which shows the screen anew; no program ever reads it.
  resized,
  // The blinking cells are due to turn (the presenter asked the waiter for
  // it): likewise only for the presenter, which draws them.
  blink_due,
};

// Keys without a character code. Alt combinations and anything else the
// terminal can send but the PC keyboard names differently come as `other`.
// clang-format off
enum class extended_key : std::uint8_t {
  none,
  up, down, left, right, home, end, page_up, page_down, ins, del,
  ctrl_left, ctrl_right, ctrl_up, ctrl_down, ctrl_home, ctrl_end, ctrl_page_up, ctrl_page_down,
  shift_tab,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
  alt,    // Alt with a character key; `code` holds the character
  other,
};
// clang-format on

struct key {
  key_kind kind = key_kind::character;
  std::uint8_t code = 0;  // the character code, or the signal number
  extended_key extended = extended_key::none;

  static key character(std::uint8_t c) { return {key_kind::character, c, extended_key::none}; }
  static key glyph(std::uint8_t c) { return {key_kind::glyph, c, extended_key::none}; }
  static key special(extended_key e, std::uint8_t c = 0) { return {key_kind::extended, c, e}; }
  friend bool operator==(const key&, const key&) = default;
};

// The break key: Ctrl-Break, or Ctrl-C, which is all a terminal sends for it
// (character 3). Every layer that looks for the break asks here.
constexpr bool is_break_key(const key& k) {
  return k.kind == key_kind::ctrl_break || (k.kind == key_kind::character && k.code == 3);
}

class keyboard {
 public:
  virtual ~keyboard() = default;

  // Blocks until a key is there (never spins). Returns end_of_input or signal
  // instead of a key when that is what ended the wait.
  virtual key read_key() = 0;
  virtual bool key_waiting() = 0;
  virtual void discard_typed_ahead() = 0;

  // Line input, for standard input that is not a terminal: each call gives the
  // next line (without its line end), or nothing when the input has ended.
  virtual bool delivers_lines() const { return false; }
  virtual std::optional<std::string> read_line() { return std::nullopt; }
  // The terminal's own line mode showed each line and its Enter as they
  // were typed: the display must not show them again.
  virtual bool echoes_lines() const { return false; }
  // Why read_line gave nothing: the signal number that ended the wait, or 0
  // when the input simply ended.
  virtual int pending_signal() { return 0; }
};

}  // namespace tarvik
