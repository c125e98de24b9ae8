#include "support/platform/terminal/key_decoder.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "support/platform/pc_keys.h"

namespace tarvik {
namespace {

// Modifier bits, as the terminals send them: the parameter is 1 + these.
constexpr int shift = 1;
constexpr int alt = 2;
constexpr int ctrl = 4;
constexpr int meta = 8;  // xterm's Meta, the kitty protocol's Super: taken as Alt
// The kitty protocol's Hyper and Meta, taken as Alt too; its Caps Lock and
// Num Lock bits (64, 128) are left out.
constexpr int hyper_or_kitty_meta = 16 | 32;
constexpr int known_modifiers = shift | alt | ctrl | meta | hyper_or_kitty_meta;

constexpr std::size_t longest_parameters = 16;
// Answers to queries list many attributes (xterm's DA1 has a dozen).
constexpr std::size_t longest_reply_parameters = 64;

constexpr std::uint8_t escape_byte = 0x1B;
constexpr std::uint8_t first_non_ascii = 0x80;

// xterm's modifyOtherKeys: keys come as CSI 27 ; m ; code ~, and its answer
// to the query names its resource number, 4, as CSI > 4 ; value m.
constexpr long other_keys_number = 27;
constexpr long other_keys_resource = 4;
// The kitty protocol's flags fit in 16 bits.
constexpr long largest_keyboard_flags = 0xFFFF;

// UTF-8 continuation bytes: 10xxxxxx, six bits of the code point each.
constexpr std::uint8_t first_continuation = 0x80;
constexpr std::uint8_t last_continuation = 0xBF;
constexpr int continuation_bits = 6;
constexpr std::uint8_t continuation_payload = 0x3F;

// ECMA-48's byte classes inside a sequence: parameter and intermediate
// bytes, then the final byte.
bool is_parameter_or_intermediate(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool is_final(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// How a sequence opens: ESC [ (CSI), ESC O (SS3), or the Linux console's ESC [ [.
enum class opener : char { csi = '[', ss3 = 'O', linux_console = 'L' };

struct sequence_form {
  opener open;
  int number;        // the first parameter; letter forms count a missing one as 1
  char final_byte;   // rxvt's ^ $ @ forms are looked up as ~ with their modifier
  key_event result;  // without its modifiers
  int implied = 0;   // modifiers the form itself stands for
};

key_event ext(extended_key e) { return key_event::named_key(e); }
key_event pad(char c) { return key_event::keypad(static_cast<unsigned char>(c)); }

// Every cursor, editing and function key form, as the terminals send them.
const sequence_form sequence_forms[] = {
    // xterm and VT: CSI letter (also CSI 1 ; m letter) and SS3 letter.
    {opener::csi, 1, 'A', ext(extended_key::up)},
    {opener::csi, 1, 'B', ext(extended_key::down)},
    {opener::csi, 1, 'C', ext(extended_key::right)},
    {opener::csi, 1, 'D', ext(extended_key::left)},
    {opener::csi, 1, 'H', ext(extended_key::home)},
    {opener::csi, 1, 'F', ext(extended_key::end)},
    {opener::csi, 1, 'P', ext(extended_key::f1)},
    {opener::csi, 1, 'Q', ext(extended_key::f2)},
    {opener::csi, 1, 'R', ext(extended_key::f3)},
    {opener::csi, 1, 'S', ext(extended_key::f4)},
    {opener::csi, 1, 'Z', ext(extended_key::shift_tab), shift},
    {opener::ss3, 1, 'A', ext(extended_key::up)},
    {opener::ss3, 1, 'B', ext(extended_key::down)},
    {opener::ss3, 1, 'C', ext(extended_key::right)},
    {opener::ss3, 1, 'D', ext(extended_key::left)},
    {opener::ss3, 1, 'H', ext(extended_key::home)},
    {opener::ss3, 1, 'F', ext(extended_key::end)},
    {opener::ss3, 1, 'P', ext(extended_key::f1)},
    {opener::ss3, 1, 'Q', ext(extended_key::f2)},
    {opener::ss3, 1, 'R', ext(extended_key::f3)},
    {opener::ss3, 1, 'S', ext(extended_key::f4)},
    // rxvt: shifted arrows as CSI a-d, Ctrl arrows as SS3 a-d.
    {opener::csi, 1, 'a', ext(extended_key::up), shift},
    {opener::csi, 1, 'b', ext(extended_key::down), shift},
    {opener::csi, 1, 'c', ext(extended_key::right), shift},
    {opener::csi, 1, 'd', ext(extended_key::left), shift},
    {opener::ss3, 1, 'a', ext(extended_key::up), ctrl},
    {opener::ss3, 1, 'b', ext(extended_key::down), ctrl},
    {opener::ss3, 1, 'c', ext(extended_key::right), ctrl},
    {opener::ss3, 1, 'd', ext(extended_key::left), ctrl},
    // The keypad in application mode.
    {opener::ss3, 1, 'M', pad('\r')},
    {opener::ss3, 1, 'X', pad('=')},
    {opener::ss3, 1, 'j', pad('*')},
    {opener::ss3, 1, 'k', pad('+')},
    {opener::ss3, 1, 'l', pad(',')},
    {opener::ss3, 1, 'm', pad('-')},
    {opener::ss3, 1, 'n', pad('.')},
    {opener::ss3, 1, 'o', pad('/')},
    {opener::ss3, 1, 'p', pad('0')},
    {opener::ss3, 1, 'q', pad('1')},
    {opener::ss3, 1, 'r', pad('2')},
    {opener::ss3, 1, 's', pad('3')},
    {opener::ss3, 1, 't', pad('4')},
    {opener::ss3, 1, 'u', pad('5')},
    {opener::ss3, 1, 'v', pad('6')},
    {opener::ss3, 1, 'w', pad('7')},
    {opener::ss3, 1, 'x', pad('8')},
    {opener::ss3, 1, 'y', pad('9')},
    // VT220 and xterm: CSI number ~ (also CSI number ; m ~).
    {opener::csi, 1, '~', ext(extended_key::home)},
    {opener::csi, 2, '~', ext(extended_key::ins)},
    {opener::csi, 3, '~', ext(extended_key::del)},
    {opener::csi, 4, '~', ext(extended_key::end)},
    {opener::csi, 5, '~', ext(extended_key::page_up)},
    {opener::csi, 6, '~', ext(extended_key::page_down)},
    {opener::csi, 7, '~', ext(extended_key::home)},
    {opener::csi, 8, '~', ext(extended_key::end)},
    {opener::csi, 11, '~', ext(extended_key::f1)},
    {opener::csi, 12, '~', ext(extended_key::f2)},
    {opener::csi, 13, '~', ext(extended_key::f3)},
    {opener::csi, 14, '~', ext(extended_key::f4)},
    {opener::csi, 15, '~', ext(extended_key::f5)},
    {opener::csi, 17, '~', ext(extended_key::f6)},
    {opener::csi, 18, '~', ext(extended_key::f7)},
    {opener::csi, 19, '~', ext(extended_key::f8)},
    {opener::csi, 20, '~', ext(extended_key::f9)},
    {opener::csi, 21, '~', ext(extended_key::f10)},
    {opener::csi, 23, '~', ext(extended_key::f11)},
    {opener::csi, 24, '~', ext(extended_key::f12)},
    // The Linux console: ESC [ [ A to E.
    {opener::linux_console, 1, 'A', ext(extended_key::f1)},
    {opener::linux_console, 1, 'B', ext(extended_key::f2)},
    {opener::linux_console, 1, 'C', ext(extended_key::f3)},
    {opener::linux_console, 1, 'D', ext(extended_key::f4)},
    {opener::linux_console, 1, 'E', ext(extended_key::f5)},
};

// rxvt marks modifiers of the ~ keys by the final byte instead.
struct tilde_final {
  char final_byte;
  int implied;
};
constexpr tilde_final tilde_finals[] = {{'~', 0}, {'^', ctrl}, {'$', shift}, {'@', ctrl | shift}};

const key other_key = key::special(extended_key::other);

key_modifiers modifiers_of(int bits) {
  return {.shift = (bits & shift) != 0, .alt = (bits & alt) != 0, .ctrl = (bits & ctrl) != 0};
}

// The PC key of a form or code with the modifier bits the terminal sent.
key with_modifiers(key_event event, int modifiers) {
  event.modifiers = modifiers_of(modifiers);
  return pc_key(event);
}

// A key given by its code point and modifiers (CSI code ; m u, and xterm's
// CSI 27 ; m ; code ~). These name a letter key by its small letter, with
// Shift apart.
key from_code_point(long code_point, int modifiers) {
  if (code_point <= 0 || code_point > static_cast<long>(last_code_point)) return other_key;
  auto typed = static_cast<char32_t>(code_point);
  if ((modifiers & shift) && typed >= 'a' && typed <= 'z') typed = typed - 'a' + 'A';
  return with_modifiers(key_event::typed(typed), modifiers);
}

// The kitty protocol's codes for keys that have no character of their own.
constexpr long pause_code = 57362;
constexpr long first_keypad_code = 57399;

// The keypad's codes from 57399 on, in order: 0-9, decimal, divide,
// multiply, subtract, add, Enter, equal, separator, then the cursor keys.
// Enter keeps its Ctrl form (Ctrl-J); the rest are the PC's keypad keys.
// clang-format off
const key_event keypad_keys[] = {
    pad('0'), pad('1'), pad('2'), pad('3'), pad('4'), pad('5'), pad('6'), pad('7'), pad('8'),
    pad('9'), pad('.'), pad('/'), pad('*'), pad('-'), pad('+'), key_event::typed('\r'), pad('='),
    pad(','), ext(extended_key::left), ext(extended_key::right), ext(extended_key::up),
    ext(extended_key::down), ext(extended_key::page_up), ext(extended_key::page_down),
    ext(extended_key::home), ext(extended_key::end), ext(extended_key::ins),
    ext(extended_key::del),
    ext(extended_key::other),  // Begin (the 5 without Num Lock) gives nothing on the PC
};
// clang-format on

// CSI code ; m u: a character key, or one of the protocol's own key codes.
key from_key_code(long code, int modifiers) {
  if (code == pause_code) {
    return (modifiers & ctrl) && !(modifiers & alt) ? key{key_kind::ctrl_break} : other_key;
  }
  const long keypad_index = code - first_keypad_code;
  if (keypad_index >= 0 && keypad_index < static_cast<long>(std::size(keypad_keys))) {
    return with_modifiers(keypad_keys[keypad_index], modifiers);
  }
  return from_code_point(code, modifiers);
}

// "1;5" to {1, 5}; a missing number is -1. Nothing when anything but digits
// and semicolons is there (private markers, sub-parameters, intermediates).
std::optional<std::vector<long>> split_parameters(std::string_view text) {
  std::vector<long> numbers;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find(';', start), text.size());
    const std::string_view field = text.substr(start, end - start);
    long value = -1;
    if (!field.empty()) {
      auto [rest, error] = std::from_chars(field.data(), field.data() + field.size(), value);
      if (error != std::errc{} || rest != field.data() + field.size()) return std::nullopt;
    }
    numbers.push_back(value);
    if (end == text.size()) return numbers;
    start = end + 1;
  }
}

int modifier_bits(long parameter) {
  if (parameter <= 1) return 0;
  int bits = static_cast<int>((parameter - 1) & known_modifiers);
  if (bits & (meta | hyper_or_kitty_meta)) bits = (bits & (shift | ctrl)) | alt;
  return bits;
}

}  // namespace

void key_decoder::feed(std::string_view bytes, clock::time_point now) {
  if (state_ != state::ground && now >= last_byte_ + escape_timeout_) settle();
  for (char byte : bytes) take(static_cast<std::uint8_t>(byte));
  if (!bytes.empty()) last_byte_ = now;
}

std::optional<key> key_decoder::poll(clock::time_point now) {
  if (ready_.empty() && state_ != state::ground && now >= last_byte_ + escape_timeout_) settle();
  if (ready_.empty()) return std::nullopt;
  key next = ready_.front();
  ready_.pop_front();
  return next;
}

std::optional<key_decoder::clock::time_point> key_decoder::next_deadline() const {
  if (state_ == state::ground) return std::nullopt;
  return last_byte_ + escape_timeout_;
}

std::optional<terminal_reply> key_decoder::take_reply() {
  if (replies_.empty()) return std::nullopt;
  terminal_reply next = replies_.front();
  replies_.pop_front();
  return next;
}

void key_decoder::reset() {
  ready_.clear();
  replies_.clear();
  back_to_ground();
}

void key_decoder::back_to_ground() {
  state_ = state::ground;
  alt_ = false;
  parameters_.clear();
  too_long_ = false;
  continuation_left_ = 0;
}

void key_decoder::emit(key k) {
  ready_.push_back(k);
  back_to_ground();
}

void key_decoder::emit_typed(char32_t code_point) {
  emit(pc_key(key_event::typed(code_point, {.alt = alt_})));
}

void key_decoder::take(std::uint8_t byte) {
  switch (state_) {
    case state::ground:
      take_in_ground(byte);
      return;
    case state::escape:
      if (byte == '[') {
        state_ = state::csi;
      } else if (byte == 'O') {
        state_ = state::ss3;
      } else if (!escape_prefix_is_alt_) {
        emit(key::character(escape_byte));
        take(byte);
      } else if (byte == escape_byte) {
        state_ = state::escape_escape;
      } else if (byte < first_non_ascii) {
        alt_ = true;
        emit_typed(byte);
      } else {
        alt_ = true;
        start_utf8(byte);
      }
      return;
    case state::escape_escape:
      if (byte == '[' || byte == 'O') {
        alt_ = true;
        state_ = byte == '[' ? state::csi : state::ss3;
      } else {
        emit(key::special(extended_key::alt, escape_byte));
        take(byte);
      }
      return;
    case state::csi:
    case state::ss3:
    case state::linux_function:
      take_in_sequence(byte);
      return;
    case state::utf8:
      take_in_utf8(byte);
      return;
  }
}

void key_decoder::take_in_ground(std::uint8_t byte) {
  if (byte == escape_byte) {
    state_ = state::escape;
  } else if (byte < first_non_ascii) {
    emit_typed(byte);
  } else {
    start_utf8(byte);
  }
}

void key_decoder::take_in_sequence(std::uint8_t byte) {
  const bool final_byte = is_final(byte) || (state_ == state::csi && byte == '$');
  if (state_ != state::linux_function && !final_byte && is_parameter_or_intermediate(byte)) {
    const bool reply = state_ == state::csi &&
                       (parameters_.empty() ? byte == '?' : parameters_[0] == '?');
    if (parameters_.size() < (reply ? longest_reply_parameters : longest_parameters)) {
      parameters_ += static_cast<char>(byte);
    } else {
      too_long_ = true;
    }
    return;
  }
  if (!final_byte) {
    // A control byte or a non-ASCII byte cuts the sequence short; the byte is
    // a key of its own.
    emit(other_key);
    take(byte);
    return;
  }
  finish_sequence(static_cast<char>(byte));
}

void key_decoder::finish_sequence(char final_byte) {
  if (state_ == state::csi && final_byte == '[' && parameters_.empty() && !too_long_) {
    state_ = state::linux_function;
    return;
  }
  if (state_ == state::csi && finish_reply(final_byte)) return;
  const opener open = state_ == state::csi   ? opener::csi
                      : state_ == state::ss3 ? opener::ss3
                                             : opener::linux_console;
  const auto numbers = split_parameters(parameters_);
  if (too_long_ || !numbers || numbers->size() > 3) {
    emit(other_key);
    return;
  }
  auto number_at = [&](std::size_t i, long missing) {
    return i < numbers->size() && (*numbers)[i] >= 0 ? (*numbers)[i] : missing;
  };
  int modifiers = modifier_bits(number_at(1, 1)) | (alt_ ? alt : 0);

  if (open == opener::csi && numbers->size() <= 2 && final_byte == 'u') {
    emit(from_key_code(number_at(0, -1), modifiers));
    return;
  }
  if (open == opener::csi && numbers->size() == 3 && final_byte == '~' &&
      number_at(0, 0) == other_keys_number) {
    emit(from_code_point(number_at(2, -1), modifiers));
    return;
  }
  if (numbers->size() > 2) {
    emit(other_key);
    return;
  }
  for (const tilde_final& tilde : tilde_finals) {
    if (open == opener::csi && final_byte == tilde.final_byte) {
      final_byte = '~';
      modifiers |= tilde.implied;
    }
  }
  const long number = number_at(0, final_byte == '~' ? -1 : 1);
  for (const sequence_form& form : sequence_forms) {
    if (form.open == open && form.number == number && form.final_byte == final_byte) {
      emit(with_modifiers(form.result, modifiers | form.implied));
      return;
    }
  }
  emit(other_key);
}

// CSI ? ... u and CSI ? ... c: an answer, no key. An Esc key just before it
// (ESC ESC [ ? ...) stays a key.
bool key_decoder::finish_reply(char final_byte) {
  if (parameters_.starts_with('>') && final_byte == 'm') {
    const auto numbers = split_parameters(std::string_view(parameters_).substr(1));
    if (too_long_ || !numbers || numbers->size() != 2 || (*numbers)[0] != other_keys_resource) {
      return false;
    }
    if (alt_) ready_.push_back(key::character(escape_byte));
    replies_.push_back(
        {terminal_reply::kind::other_keys_mode, static_cast<int>(std::max(0L, (*numbers)[1]))});
    back_to_ground();
    return true;
  }
  if (!parameters_.starts_with('?') || (final_byte != 'u' && final_byte != 'c')) return false;
  const auto numbers = split_parameters(std::string_view(parameters_).substr(1));
  std::optional<terminal_reply> reply;
  if (final_byte == 'c') {
    // However long or odd its list, it is the answer that comes last.
    reply = terminal_reply{terminal_reply::kind::device_attributes};
  } else if (!too_long_ && numbers && numbers->size() == 1 && (*numbers)[0] >= 0 &&
             (*numbers)[0] <= largest_keyboard_flags) {
    reply = terminal_reply{terminal_reply::kind::keyboard_flags, static_cast<int>((*numbers)[0])};
  }
  if (!reply) return false;
  if (alt_) ready_.push_back(key::character(escape_byte));
  replies_.push_back(*reply);
  back_to_ground();
  return true;
}

void key_decoder::start_utf8(std::uint8_t lead) {
  struct lead_range {
    std::uint8_t first, last;
    int continuation;
    std::uint8_t next_low, next_high;
  };
  // Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
  static constexpr lead_range leads[] = {
      {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
      {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
      {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
  };
  for (const lead_range& range : leads) {
    if (lead >= range.first && lead <= range.last) {
      state_ = state::utf8;
      continuation_left_ = range.continuation;
      // The lead byte's own bits: fewer the more bytes follow.
      code_point_ = lead & ((1U << (continuation_bits - range.continuation)) - 1);
      next_low_ = range.next_low;
      next_high_ = range.next_high;
      return;
    }
  }
  emit(other_key);
}

void key_decoder::take_in_utf8(std::uint8_t byte) {
  if (byte < next_low_ || byte > next_high_) {
    emit(other_key);
    take(byte);
    return;
  }
  code_point_ = (code_point_ << continuation_bits) | (byte & continuation_payload);
  next_low_ = first_continuation;
  next_high_ = last_continuation;
  if (--continuation_left_ > 0) return;
  emit_typed(code_point_);
}

void key_decoder::settle() {
  switch (state_) {
    case state::ground:
      return;
    case state::escape:
      emit(key::character(escape_byte));
      return;
    case state::escape_escape:
      emit(key::special(extended_key::alt, escape_byte));
      return;
    case state::csi:
    case state::ss3:
      // ESC [ or ESC O with nothing after it was Alt with that character.
      if (parameters_.empty() && !too_long_ && !alt_) {
        const char second = state_ == state::csi ? '[' : 'O';
        if (!escape_prefix_is_alt_) {
          emit(key::character(escape_byte));
          emit_typed(static_cast<unsigned char>(second));
          return;
        }
        alt_ = true;
        emit_typed(static_cast<unsigned char>(second));
      } else {
        emit(other_key);
      }
      return;
    case state::linux_function:
    case state::utf8:
      emit(other_key);
      return;
  }
}

bool key_decoder::holds_break() const {
  return std::any_of(ready_.begin(), ready_.end(), [](const key& k) { return is_break_key(k); });
}

}  // namespace tarvik
