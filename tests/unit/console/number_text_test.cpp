#include "support/console/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace tarvik {
namespace {

struct printed_case {
  float value;
  const char* printed;  // as print_number shows it, trailing blank included
};

TEST(number_text, prints_the_reference_table) {
  const printed_case table[] = {
      {0.0f, " 0 "},
      {1.0f, " 1 "},
      {-1.0f, "-1 "},
      {10.0f, " 10 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {0.05f, " .05 "},
      {2.0f / 3.0f, " .6666667 "},
      {3.14159265f, " 3.141593 "},
      {1234.5678f, " 1234.568 "},
      {1234567.0f, " 1234567 "},
      {10000000.0f, " 1E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {123456789.0f, " 1.234568E+08 "},
      {999999999.0f, " 1E+09 "},
      {0.1234567f, " .1234567 "},
      {0.01234567f, " 1.234567E-02 "},
      {0.0000001f, " .0000001 "},
      {0.00000015f, " 1.5E-07 "},
      {0.00000001f, " 1E-08 "},
      {1E+38f, " 1E+38 "},
  };
  for (const auto& row : table) {
    EXPECT_EQ(number_text(row.value) + " ", row.printed) << "row " << row.printed;
  }
}

TEST(number_text, rounds_and_chooses_the_form_at_the_edges) {
  const printed_case table[] = {
      {-0.0f, " 0"},
      // Held as 0.0099999998: the eighth digit carries through all nines.
      {0.01f, " .01"},
      {1E-20f, " 1E-20"},
      // Held as 4.99999987E-07: the carry lands back inside the plain form.
      {0.0000005f, " .0000005"},
      {0.99999994f, " .9999999"},
      // Exactly halfway at the eighth digit: 5 rounds up, not to even.
      {10000005.0f, " 1.000001E+07"},
      {10000004.0f, " 1E+07"},
      {16777215.0f, " 1.677722E+07"},
      {12345670.0f, " 1.234567E+07"},
      {0.00000012f, " 1.2E-07"},
      {100.0f, " 100"},
      {-123.25f, "-123.25"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {-std::numeric_limits<float>::max(), "-3.402823E+38"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45"},
      {std::numeric_limits<float>::min() - std::numeric_limits<float>::denorm_min(),
       " 1.175494E-38"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(number_text(row.value), row.printed) << "expected " << row.printed;
  }
}

TEST(number_text, gives_a_short_word_for_values_without_digits) {
  EXPECT_EQ(number_text(std::numeric_limits<float>::infinity()), " Inf");
  EXPECT_EQ(number_text(-std::numeric_limits<float>::infinity()), "-Inf");
  EXPECT_EQ(number_text(std::numeric_limits<float>::quiet_NaN()), " NaN");
}

}  // namespace
}  // namespace tarvik
