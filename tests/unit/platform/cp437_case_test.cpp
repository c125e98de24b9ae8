// Letter case in names: the pairs of CP437 letters, the same for both hosts.
#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <string>

#include "support/platform/cp437.h"

namespace tarvik {
namespace {

// Every two codes whose glyphs are each other's upper and lower case in
// Unicode are one pair, and no others: a to z and the ten beyond them.
TEST(cp437_case, the_pairs_are_the_letters_unicode_pairs) {
#ifdef _WIN32
  GTEST_SKIP() << "checked against the C library's Unicode case on Linux";
#else
  const char* before = std::setlocale(LC_CTYPE, nullptr);
  const std::string kept = before != nullptr ? before : "C";
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  int pairs = 0;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const char32_t glyph = code < 128 ? static_cast<char32_t>(code) : cp437_to_unicode(c);
    const auto upper = static_cast<char32_t>(std::towupper(static_cast<wint_t>(glyph)));
    const std::optional<std::uint8_t> upper_code =
        upper != glyph && code >= 32 ? unicode_to_cp437(upper) : std::nullopt;
    SCOPED_TRACE(code);
    EXPECT_EQ(cp437_upper_case(c), upper_code ? *upper_code : c);
    if (upper_code) ++pairs;
  }
  EXPECT_EQ(pairs, 26 + 10);
  std::setlocale(LC_CTYPE, kept.c_str());
#endif
}

TEST(cp437_case, names_match_in_either_case_of_their_letters) {
  struct name_case {
    std::string a, b;
    bool same;
  };
  const name_case cases[] = {
      {"\x82t\x82.tvk", "\x90T\x90.TVK", true},
      {"\x81\x94\x84", "\x9A\x99\x8E", true},
      {"\xE4\xED", "\xE5\xE8", true},
      {"\x82", "E", false},
      {"\xE1", "S", false},
      {"ab", "ab ", false},
  };
  for (const name_case& row : cases) {
    SCOPED_TRACE(row.a + " / " + row.b);
    EXPECT_EQ(same_name_but_case(row.a, row.b), row.same);
    EXPECT_EQ(same_utf8_name_but_case(cp437_to_utf8(row.a), cp437_to_utf8(row.b)), row.same);
  }
  // UTF-8 that is no character compares as bytes; other characters as themselves.
  EXPECT_TRUE(same_utf8_name_but_case("a\xC3", "A\xC3"));
  EXPECT_FALSE(same_utf8_name_but_case("a\xC3", "a\xC2"));
  EXPECT_FALSE(same_utf8_name_but_case("\xE4\xB8\xAD", "\xE4\xB8\xAE"));
  EXPECT_TRUE(same_utf8_name_but_case("\xE4\xB8\xAD.txt", "\xE4\xB8\xAD.TXT"));
}

}  // namespace
}  // namespace tarvik
