#include "support/input/input_items.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace tarvik {

namespace {

constexpr int significant_digit_limit = 19;
// Far beyond any power of ten a single can reach with 19 digits; a typed
// exponent stops growing there so that no sum below can overflow.
constexpr long long exponent_clamp = 100000;

bool is_leading_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
// Inside a number a carriage return is ignored as well.
bool is_number_blank(char c) { return is_leading_blank(c) || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

int terminator_at(std::string_view line, std::size_t at) {
  return at < line.size() ? static_cast<unsigned char>(line[at]) : end_of_line;
}

// Reads a number character by character, blanks ignored between any two.
class number_scanner {
 public:
  explicit number_scanner(std::string_view line) : line_(line) {}

  // The next character of the number, blanks skipped; 0 at the end.
  char peek() {
    while (at_ < line_.size() && is_number_blank(line_[at_])) ++at_;
    return at_ < line_.size() ? line_[at_] : '\0';
  }
  void take() { taken_end_ = ++at_; }
  std::size_t position() const { return at_; }
  // Whether the next character follows the last one taken with no blank between.
  bool next_is_directly_behind() const { return at_ == taken_end_ && at_ < line_.size(); }

 private:
  std::string_view line_;
  std::size_t at_ = 0;
  std::size_t taken_end_ = 0;
};

}  // namespace

text_item_result text_item(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && is_leading_blank(line[at])) ++at;

  text_item_result result;
  if (at < line.size() && line[at] == '"') {
    const std::size_t start = at + 1;
    const std::size_t close = line.find('"', start);
    if (close == std::string_view::npos) {
      result.value = std::string(line.substr(start));
      return result;
    }
    result.value = std::string(line.substr(start, close - start));
    at = close + 1;
    while (at < line.size() && is_leading_blank(line[at])) ++at;
    result.terminator = terminator_at(line, at);
    return result;
  }

  std::size_t end = line.find(',', at);
  if (end == std::string_view::npos) end = line.size();
  result.terminator = terminator_at(line, end);
  std::size_t last = end;
  while (last > at && line[last - 1] == ' ') --last;
  result.value = std::string(line.substr(at, last - at));
  return result;
}

namespace {

bool is_type_mark(char c) { return c == '!' || c == '#' || c == '@' || c == '%' || c == '&'; }

// The whole numbers that the marks % and & allow.
struct whole_range {
  long long lowest;
  long long highest;
};
constexpr whole_range short_range{-32768, 32767};
constexpr whole_range long_range{-2147483648LL, 2147483647LL};

// A number as it was read: a whole number (an &H or &O form, or a decimal
// rounded for % or &) or a decimal, significant digits times a power of ten.
struct scanned_number {
  bool any_digit = false;
  bool overflow = false;
  bool negative = false;
  bool whole = false;
  long long whole_value = 0;  // sign included
  std::string significant;    // no leading zeros; empty for 0
  long long power = 0;
};

// significant x 10^power rounded to a whole number, ties to even; nothing
// when it lies beyond `range` (10 digits are past any range here).
std::optional<long long> rounded_whole(const scanned_number& number, whole_range range) {
  constexpr long long widest = 10;
  const std::string& digits = number.significant;
  long long magnitude = 0;
  if (!digits.empty()) {
    const long long whole_digits = static_cast<long long>(digits.size()) + number.power;
    if (whole_digits > widest) return std::nullopt;
    for (long long i = 0; i < whole_digits; ++i) {
      magnitude =
          magnitude * 10 + (i < static_cast<long long>(digits.size()) ? digits[i] - '0' : 0);
    }
    // The first dropped digit, and whether any other one is not zero.
    if (whole_digits >= 0 && whole_digits < static_cast<long long>(digits.size())) {
      const char first = digits[static_cast<std::size_t>(whole_digits)];
      const bool more = digits.find_first_not_of('0', static_cast<std::size_t>(whole_digits) + 1) !=
                        std::string::npos;
      if (first > '5' || (first == '5' && (more || magnitude % 2 == 1))) ++magnitude;
    }
  }
  const long long value = number.negative ? -magnitude : magnitude;
  if (value < range.lowest || value > range.highest) return std::nullopt;
  return value;
}

// After "&": "H" and up to 8 hexadecimal digits, or "O" (or nothing) and
// up to 11 octal digits. Up to 4 hexadecimal or 6 octal digits up to
// &O177777 make a 16-bit two's complement number, longer ones a 32-bit one.
void scan_based_number(number_scanner& scan, scanned_number& number) {
  int base = 8;
  if (const char letter = scan.peek(); letter == 'H' || letter == 'h') {
    base = 16;
    scan.take();
  } else if (letter == 'O' || letter == 'o') {
    scan.take();
  }
  const int most_digits = base == 16 ? 8 : 11;
  unsigned long long value = 0;
  int count = 0;
  for (;;) {
    const char c = scan.peek();
    int digit = -1;
    if (c >= '0' && c <= '7') digit = c - '0';
    if (base == 16 && (c == '8' || c == '9')) digit = c - '0';
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) break;
    scan.take();
    if (++count <= most_digits)
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
  }
  number.any_digit = count > 0;
  if (count > most_digits || value > 0xFFFFFFFFull) {
    number.overflow = true;
    return;
  }
  const bool short_form = base == 16 ? count <= 4 : count <= 6 && value <= 0177777;
  long long signed_value = static_cast<long long>(value);
  if (short_form && value >= 0x8000) signed_value -= 0x10000;
  if (!short_form && value >= 0x80000000ull) signed_value -= 0x100000000LL;
  number.whole = true;
  number.whole_value = number.negative ? -signed_value : signed_value;
}

// A decimal: digits with at most one point, then perhaps an exponent.
// Leading zeros are not significant; digits past the limit are dropped, but
// those before the point still move it.
void scan_decimal(number_scanner& scan, scanned_number& number) {
  bool seen_point = false;
  for (char c = scan.peek(); is_digit(c) || (c == '.' && !seen_point); c = scan.peek()) {
    scan.take();
    if (c == '.') {
      seen_point = true;
      continue;
    }
    number.any_digit = true;
    if (number.significant.empty() && c == '0') {
      if (seen_point) --number.power;
    } else if (static_cast<int>(number.significant.size()) < significant_digit_limit) {
      number.significant.push_back(c);
      if (seen_point) --number.power;
    } else if (!seen_point) {
      ++number.power;
    }
  }

  // An exponent letter without digits counts as the exponent 0: "1e" is 1.
  long long exponent = 0;
  if (is_exponent_letter(scan.peek())) {
    scan.take();
    bool exponent_negative = false;
    if (scan.peek() == '+' || scan.peek() == '-') {
      exponent_negative = scan.peek() == '-';
      scan.take();
    }
    for (char c = scan.peek(); is_digit(c); c = scan.peek()) {
      scan.take();
      number.any_digit = true;
      if (exponent < exponent_clamp) exponent = exponent * 10 + (c - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  number.power += exponent;
  if (number.significant.empty()) {
    number.power = 0;  // no digit, or only zeros: 0
  } else if (number.power > exponent_clamp) {
    number.overflow = true;
  } else if (number.power < -exponent_clamp) {
    number.significant.clear();
    number.power = 0;
  }
}

// The nearest single. strtof rounds the decimal correctly, to nearest with
// ties to even, and gives an infinity only when the rounded value leaves the
// finite range.
number_item_result single_of(const scanned_number& number) {
  number_item_result result;
  if (number.whole) {
    result.value = static_cast<float>(number.whole_value);
  } else if (!number.significant.empty()) {
    const std::string decimal = number.significant + "e" + std::to_string(number.power);
    const float magnitude = std::strtof(decimal.c_str(), nullptr);
    if (std::isinf(magnitude)) {
      result.overflow = true;
      return result;
    }
    result.value = number.negative ? -magnitude : magnitude;
  }
  if (result.value == 0.0f) result.value = 0.0f;  // a plain 0, never -0
  return result;
}

}  // namespace

// Choices where the rule is silent: a carriage return is ignored before and
// after the number as within it, so it is never the terminator; an exponent
// without digits before it ("E5") leaves the value 0; every zero, "-0" and
// underflow included, is a plain 0; an overflowing item carries the value 0.
// A sign before "&" negates the whole number behind it; "&", "&H" or "&O"
// without a digit is no number, so the "&" is the terminator. A type mark
// counts only directly behind the number (no blank between), and only one.
number_item_result number_item(std::string_view line) {
  number_scanner scan(line);
  scanned_number number;
  if (scan.peek() == '+' || scan.peek() == '-') {
    number.negative = scan.peek() == '-';
    scan.take();
  }

  std::size_t ampersand = std::string_view::npos;
  if (scan.peek() == '&') {
    ampersand = scan.position();
    scan.take();
    scan_based_number(scan, number);
  } else {
    scan_decimal(scan, number);
  }

  char mark = 0;
  if (number.any_digit && scan.next_is_directly_behind() && is_type_mark(line[scan.position()])) {
    mark = line[scan.position()];
    scan.take();
  }

  number_item_result result;
  scan.peek();  // blanks behind the number belong to no item
  result.terminator = terminator_at(line, scan.position());
  if (ampersand != std::string_view::npos && !number.any_digit) {
    result.terminator = terminator_at(line, ampersand);
    return result;
  }
  if (number.overflow) {
    result.overflow = true;
    return result;
  }

  if (mark == '%' || mark == '&') {
    const whole_range range = mark == '%' ? short_range : long_range;
    if (number.whole) {
      if (number.whole_value < range.lowest || number.whole_value > range.highest) {
        result.overflow = true;
        return result;
      }
    } else {
      const std::optional<long long> whole = rounded_whole(number, range);
      if (!whole) {
        result.overflow = true;
        return result;
      }
      number.whole = true;
      number.whole_value = *whole;
    }
  }
  const int terminator = result.terminator;
  result = single_of(number);
  result.terminator = terminator;
  return result;
}

}  // namespace tarvik
