#include "support/input/input_items.h"

#include <cmath>
#include <cstdlib>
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
  void take() { ++at_; }
  std::size_t position() const { return at_; }

 private:
  std::string_view line_;
  std::size_t at_ = 0;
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

// Choices where the rule is silent: a carriage return is ignored before and
// after the number as within it, so it is never the terminator; an exponent
// without digits before it ("E5") leaves the value 0; every zero, "-0" and
// underflow included, is a plain 0; an overflowing item carries the value 0.
number_item_result number_item(std::string_view line) {
  number_scanner scan(line);
  bool negative = false;
  if (scan.peek() == '+' || scan.peek() == '-') {
    negative = scan.peek() == '-';
    scan.take();
  }

  // Value = significant x 10^point_shift x 10^exponent. Leading zeros are
  // not significant; digits past the limit are dropped, but those before the
  // point still move it.
  std::string significant;
  long long point_shift = 0;
  bool seen_point = false;
  for (char c = scan.peek(); is_digit(c) || (c == '.' && !seen_point); c = scan.peek()) {
    scan.take();
    if (c == '.') {
      seen_point = true;
    } else if (significant.empty() && c == '0') {
      if (seen_point) --point_shift;
    } else if (static_cast<int>(significant.size()) < significant_digit_limit) {
      significant.push_back(c);
      if (seen_point) --point_shift;
    } else if (!seen_point) {
      ++point_shift;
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
      if (exponent < exponent_clamp) exponent = exponent * 10 + (c - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }

  number_item_result result;
  scan.peek();  // blanks behind the number belong to no item
  result.terminator = terminator_at(line, scan.position());
  if (significant.empty()) return result;  // no digit, or only zeros: 0

  const long long power = point_shift + exponent;
  if (power > exponent_clamp) {
    result.overflow = true;
    return result;
  }
  if (power < -exponent_clamp) return result;

  // strtof rounds the decimal correctly, to nearest with ties to even, and
  // gives an infinity only when the rounded value leaves the finite range.
  const std::string decimal = significant + "e" + std::to_string(power);
  const float magnitude = std::strtof(decimal.c_str(), nullptr);
  if (std::isinf(magnitude)) {
    result.overflow = true;
    return result;
  }
  if (magnitude != 0.0f) result.value = negative ? -magnitude : magnitude;
  return result;
}

}  // namespace tarvik
