#include "support/input/input_items.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "support/console/number_text.h"

namespace tarvik {
namespace {

constexpr float largest = std::numeric_limits<float>::max();
constexpr float smallest = std::numeric_limits<float>::denorm_min();

struct text_case {
  std::string line;
  std::string value;
  int terminator;
};

TEST(text_item, takes_quoted_and_unquoted_items) {
  const text_case table[] = {
      {"", "", end_of_line},
      {"  \t\n ", "", end_of_line},
      {"  name  ", "name", end_of_line},
      {"\t\n x", "x", end_of_line},
      {"a\tb\t  ", "a\tb\t", end_of_line},  // only spaces are trimmed
      {"hello, world", "hello", ','},
      {"x\"y,z\"", "x\"y", ','},
      {"ab\"c", "ab\"c", end_of_line},
      {"\"hello, world\"", "hello, world", end_of_line},
      {"  \"  a b  \"", "  a b  ", end_of_line},
      {"\"abc\"  \t\n", "abc", end_of_line},
      {"\"abc\" x", "abc", 'x'},
      {"\"abc\",d", "abc", ','},
      {"\"a\"\"b\"", "a", '"'},
      {"\"abc", "abc", end_of_line},
      {"\"\"", "", end_of_line},
      {"\"a\"\xe9", "a", 0xe9},
  };
  for (const auto& row : table) {
    SCOPED_TRACE("line [" + row.line + "]");
    const text_item_result item = text_item(row.line);
    EXPECT_EQ(item.value, row.value);
    EXPECT_EQ(item.terminator, row.terminator);
  }
}

struct number_case {
  std::string line;
  float value;
  int terminator = end_of_line;
};

TEST(number_item, reads_decimal_numbers) {
  const number_case table[] = {
      {"", 0.0f},
      {"   ", 0.0f},
      {"-", 0.0f},
      {".", 0.0f},
      {"+.", 0.0f},
      {" 12 ", 12.0f},
      {"+7", 7.0f},
      {".5", 0.5f},
      {"-.25", -0.25f},
      {"1e3", 1000.0f},
      {"1D3", 1000.0f},
      {"1d+3", 1000.0f},
      {"2.5E-3", 0.0025f},
      {"1 000", 1000.0f},
      {"- 5", -5.0f},
      {"1\t2\n3\r4 e 1", 12340.0f},
      {"5\r", 5.0f},
      // An exponent letter without digits is the exponent 0.
      {"1e", 1.0f},
      {"1e+", 1.0f},
      {"e5", 0.0f},
      {"0.1", 0.1f},
      {"123456789", 123456789.0f},
      {"100000000000000000000000", 1E23f},
      {"0.000000000000000000000000000000000000000000000000012e50", 1.2f},
  };
  for (const auto& row : table) {
    SCOPED_TRACE("line [" + row.line + "]");
    const number_item_result item = number_item(row.line);
    EXPECT_EQ(item.value, row.value);
    EXPECT_EQ(item.terminator, row.terminator);
    EXPECT_FALSE(item.overflow);
  }
}

TEST(number_item, stops_at_the_first_character_that_is_not_part_of_it) {
  // clang-format off
  const number_case table[] = {
      {"12abc", 12.0f, 'a'},
      {"12 abc", 12.0f, 'a'},
      {"1.5.2", 1.5f, '.'},
      {"1,5", 1.0f, ','},
      {"1-2", 1.0f, '-'},
      {"1e+x", 1.0f, 'x'},
      {"1e5e", 1E5f, 'e'},
      {"--1", 0.0f, '-'},
      {"1\xff", 1.0f, 0xff},
  };
  // clang-format on
  for (const auto& row : table) {
    SCOPED_TRACE("line [" + row.line + "]");
    const number_item_result item = number_item(row.line);
    EXPECT_EQ(item.value, row.value);
    EXPECT_EQ(item.terminator, row.terminator);
  }
}

TEST(number_item, rounds_to_nearest_with_ties_to_even_from_19_digits) {
  const number_case table[] = {
      {"16777217", 16777216.0f},               // halfway: to the even neighbour below
      {"16777219", 16777220.0f},               // halfway: to the even neighbour above
      {"16777217.00000000001", 16777218.0f},   // 19th digit still counts
      {"16777217.000000000001", 16777216.0f},  // 20th digit is dropped
      {"0000000000000000000016777217.00000000001", 16777218.0f},
      {"1.401298E-45", smallest},
      {"7.1E-46", smallest},
      {"7E-46", 0.0f},  // below half the smallest denormal
      {"1.1754942E-38", std::numeric_limits<float>::min() - smallest},
      {"1e-50", 0.0f},
      {"-1e-99999999999999999999", 0.0f},
      {"0e99999999999999999999", 0.0f},
      {"3.402823466E38", largest},
      // Above the largest single but below the midpoint to the next power of two.
      {"3.4028235677973366E38", largest},
      // The exact midpoint, cut to 19 digits, falls below it.
      {"340282356779733661637539395458142568448", largest},
      {"-3.4028235677973366E38", -largest},
  };
  for (const auto& row : table) {
    SCOPED_TRACE("line [" + row.line + "]");
    const number_item_result item = number_item(row.line);
    EXPECT_EQ(item.value, row.value);
    EXPECT_FALSE(item.overflow);
    EXPECT_EQ(item.terminator, end_of_line);
  }
}

TEST(number_item, reports_overflow_beyond_the_finite_range) {
  const char* lines[] = {
      "1E39",
      "-1e39",
      "3.402823567797336617E38",
      "1e99999999999999999999",
      "1000000000000000000000000000000000000000",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const number_item_result item = number_item(line);
    EXPECT_TRUE(item.overflow);
    EXPECT_EQ(item.terminator, end_of_line);
  }
  EXPECT_EQ(number_item("1E39x").terminator, 'x');
}

// The whole-number forms and the type marks, with the value each gives, or
// the overflow, or the character that stops the item.
struct form_case {
  std::string line;
  float value;
  bool overflow = false;
  int terminator = end_of_line;
};
constexpr bool overflows = true;

TEST(number_item, reads_the_whole_number_forms_and_type_marks) {
  const form_case table[] = {
      // &H: up to 4 digits a 16-bit two's complement, up to 8 a 32-bit one.
      {"&H1F", 31.0f},
      {"&h1f", 31.0f},
      {"&H7FFF", 32767.0f},
      {"&H8000", -32768.0f},
      {"&HFFFF", -1.0f},
      {"&H0FFFF", 65535.0f},
      {"&H10000", 65536.0f},
      {"&H7FFFFFFF", 2147483647.0f},
      {"&H80000000", -2147483648.0f},
      {"&HFFFFFFFF", -1.0f},
      {"&H0", 0.0f},
      {"&H100000000", 0.0f, overflows},
      {"&H000000001", 0.0f, overflows},
      // &O or &: up to 6 digits and &O177777 16-bit, up to 11 32-bit.
      {"&O17", 15.0f},
      {"&o17", 15.0f},
      {"&17", 15.0f},
      {"&O77777", 32767.0f},
      {"&O100000", -32768.0f},
      {"&O177777", -1.0f},
      {"&O200000", 65536.0f},
      {"&O0177777", 65535.0f},
      {"&O17777777777", 2147483647.0f},
      {"&O37777777777", -1.0f},
      {"&00000000000", 0.0f},
      {"&O40000000000", 0.0f, overflows},
      {"&O000000000001", 0.0f, overflows},
      // A sign negates the form; blanks inside are ignored as in a decimal.
      {"-&H1F", -31.0f},
      {"-&HFFFF", 1.0f},
      {" & h 1 f ", 31.0f},
      // No digit, or a digit of another base: not a whole item.
      {"&", 0.0f, false, '&'},
      {"&H", 0.0f, false, '&'},
      {"&O", 0.0f, false, '&'},
      {"&HG", 0.0f, false, '&'},
      {"&H1G", 1.0f, false, 'G'},
      {"&O18", 1.0f, false, '8'},
      {"&19", 1.0f, false, '9'},
      {"&H1F.5", 31.0f, false, '.'},
      // ! # @ take any number as it is.
      {"17!", 17.0f},
      {"17#", 17.0f},
      {"1@", 1.0f},
      {"1.5!", 1.5f},
      {"-2.5e3#", -2500.0f},
      {"&H1F!", 31.0f},
      {"1E39!", 0.0f, overflows},
      {"1D39#", 0.0f, overflows},
      // % and & round, ties to even, into 16 or 32 bits.
      {"17%", 17.0f},
      {"65535&", 65535.0f},
      {"1.5%", 2.0f},
      {"2.5%", 2.0f},
      {"-2.5%", -2.0f},
      {"3.5&", 4.0f},
      {"0.5%", 0.0f},
      {"0.50001%", 1.0f},
      {".05%", 0.0f},
      {"0%", 0.0f},
      {"1E4%", 10000.0f},
      {"32767%", 32767.0f},
      {"32767.49%", 32767.0f},
      {"32767.5%", 0.0f, overflows},
      {"-32768%", -32768.0f},
      {"-32768.5%", -32768.0f},
      {"-32768.51%", 0.0f, overflows},
      {"32768%", 0.0f, overflows},
      {"1E5%", 0.0f, overflows},
      {"2147483647&", 2147483647.0f},
      {"2147483647.5&", 0.0f, overflows},
      {"-2147483648.5&", -2147483648.0f},
      {"12345678901&", 0.0f, overflows},
      {"&HFFFF%", -1.0f},
      {"&H8000%", -32768.0f},
      {"-&H8000%", 0.0f, overflows},
      {"&H10000%", 0.0f, overflows},
      {"&H10000&", 65536.0f},
      {"&HFFFFFFFF&", -1.0f},
      // One mark, directly behind the number.
      {"17 %", 17.0f, false, '%'},
      {"17%%", 17.0f, false, '%'},
      {"17%!", 17.0f, false, '!'},
      {"1%2", 1.0f, false, '2'},
      {"1e3#x", 1000.0f, false, 'x'},
      {"%", 0.0f, false, '%'},
      {"-!", 0.0f, false, '!'},
      {"17% ", 17.0f},
  };
  for (const auto& row : table) {
    SCOPED_TRACE("line [" + row.line + "]");
    const number_item_result item = number_item(row.line);
    EXPECT_EQ(item.overflow, row.overflow);
    EXPECT_EQ(item.value, row.value);
    if (!row.overflow) {
      EXPECT_EQ(item.terminator, row.terminator);
    }
  }
}

// The significant digits of a number text, without sign, point and exponent.
std::string digits_of(const std::string& text) {
  std::string digits;
  for (char c : text.substr(0, text.find('E'))) {
    if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits.push_back(c);
  }
  return digits;
}

// A printed number typed back in prints the same again. The one exception is a
// power of ten whose nearest single lies just below it, where the seven-digit
// steps turn finer than the singles: 1E-38 reads back as 9.999999E-39. A search
// over all singles finds this at 1E-38 and 1E+28 only (sixteen values).
TEST(number_item, reads_back_every_number_text) {
  std::mt19937 random(20240601);
  for (int i = 0; i < 30000; ++i) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
    if (!std::isfinite(value)) continue;
    const std::string text = number_text(value);
    SCOPED_TRACE(text);
    ASSERT_GE(text.size(), 2u);
    ASSERT_LE(text.size(), 13u);
    const number_item_result item = number_item(text);
    ASSERT_FALSE(item.overflow);
    ASSERT_EQ(item.terminator, end_of_line);
    const std::string again = number_text(item.value);
    if (again != text) {
      ASSERT_EQ(digits_of(text), "1");
      ASSERT_EQ(digits_of(again), "9999999");
    }
  }
}

TEST(number_item, reads_a_power_of_ten_back_as_the_single_nearest_to_it) {
  const float above = std::bit_cast<float>(std::uint32_t{0x006ce3ef});  // 1.00000008E-38
  ASSERT_EQ(number_text(above), " 1E-38");
  const float nearest = number_item(" 1E-38").value;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(nearest), 0x006ce3eeu);  // 9.99999935E-39
  EXPECT_EQ(number_text(nearest), " 9.999999E-39");
}

}  // namespace
}  // namespace tarvik
