#include "support/console/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tarvik {

namespace {

// Every single-precision value has an exact decimal expansion of at most 112
// significant digits (the smallest denormal has 105), so printing with 120
// gives the exact value and leaves all rounding to the two steps below.
constexpr int exact_digit_count = 120;
constexpr int wide_digit_count = 16;
constexpr int printed_digit_count = 7;

// The significant digits of a magnitude, most significant first, and the
// power of ten of the first one: magnitude = d1.d2d3... x 10^first_exponent.
struct decimal_digits {
  std::string digits;
  int first_exponent = 0;
};

decimal_digits exact_decimal(double magnitude) {
  char buffer[exact_digit_count + 16];
  std::snprintf(buffer, sizeof buffer, "%.*e", exact_digit_count - 1, magnitude);
  decimal_digits result;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') result.digits.push_back(*p);
  }
  result.first_exponent = std::atoi(p + 1);
  return result;
}

// Cuts the digits to `count`, the digit behind the cut alone deciding: 5 or
// more adds one to the last kept digit, carrying leftwards. A carry out of the
// first digit leaves the single digit 1 one place higher.
void round_to(decimal_digits& number, int count) {
  if (static_cast<int>(number.digits.size()) <= count) return;
  const bool round_up = number.digits[count] >= '5';
  number.digits.resize(count);
  if (!round_up) return;
  for (int i = count - 1; i >= 0; --i) {
    if (number.digits[i] != '9') {
      ++number.digits[i];
      return;
    }
    number.digits[i] = '0';
  }
  number.digits = "1";
  ++number.first_exponent;
}

std::string two_digit_exponent(int exponent) {
  std::string text = exponent < 0 ? "-" : "+";
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) text.push_back('0');
  text += std::to_string(magnitude);
  return text;
}

}  // namespace

std::string number_text(float value) {
  std::string text = std::signbit(value) && value != 0.0f ? "-" : " ";
  // The programs never produce these; a short word beats digits that lie.
  if (std::isnan(value)) return text + "NaN";
  if (std::isinf(value)) return text + "Inf";
  if (value == 0.0f) return text + "0";

  decimal_digits number = exact_decimal(std::fabs(static_cast<double>(value)));
  // The first cut is part of the definition of the form, though a check of
  // every single finds none whose seven digits it changes.
  round_to(number, wide_digit_count);
  round_to(number, printed_digit_count);
  std::string& d = number.digits;
  while (d.size() > 1 && d.back() == '0') d.pop_back();

  const int n = static_cast<int>(d.size());
  const int e = number.first_exponent - n + 1;  // |value| = D x 10^e
  const int p = e + n;                          // digits before the point
  if (e >= -7 && e <= 7 && p <= 7) {
    if (p <= 0) return text + "." + std::string(-p, '0') + d;
    if (p >= n) return text + d + std::string(p - n, '0');
    return text + d.substr(0, p) + "." + d.substr(p);
  }
  text.push_back(d[0]);
  if (n > 1) {
    text.push_back('.');
    text.append(d, 1);
  }
  return text + "E" + two_digit_exponent(e + n - 1);
}

}  // namespace tarvik
