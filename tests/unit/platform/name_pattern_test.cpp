/*
 * Runs matches_pattern over a table of wildcard patterns and CP437 names, comparing each answer
 * with the one its row expects.
 */
#include "support/platform/name_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvik {
namespace {

TEST(name_pattern, eight_plus_three_matching) {
  struct pattern_case {
    std::string pattern;
    std::string name;
    bool matches;
  };
  // A pattern without a dot takes only names without an extension, yet *.* takes README too. A
  // question mark may match nothing at the end of a part, so A?.TXT takes a.txt, but ?B needs a
  // character before the b.
  const std::vector<pattern_case> cases = {
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.TVK", "lib.tvk", true},
      {"*.TVK", "lib.tvkx", false},
      {"*.TVK", "tvk", false},
      {"*.GZ", "a.tar.gz", true},
      {"A*.*", "b.txt", false},
      {"*", "README", true},
      {"*", "a.txt", false},
      {"LIBS", "libs", true},
      {"LIBS", "libs.txt", false},
      {"ABC.", "abc", true},
      {"A?.TXT", "ab.txt", true},
      {"A?.TXT", "a.txt", true},
      {"A?.TXT", "abc.txt", false},
      {"?B", "b", false},
      {"M*N.*", "moon.x", true},
      {"M*N.*", "moo.x", false},
      {"*X*.*", "abxcd", true},
      {"CAF\x82.*", "caf\x82.txt", true},
      {"CAF\x82.*", "caf\x90.txt", true},
      {"CAF\x90.*", "caf\x82.txt", true},
      {"CAFE.*", "caf\x82.txt", false},
      {"\xE4*.*", "\xE5x.txt", true},
      {"\xE0*.*", "\xE1x.txt", false},
  };
  for (const pattern_case& row : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so the trace tells which row failed.
    SCOPED_TRACE(row.pattern + " against " + row.name);
    EXPECT_EQ(matches_pattern(row.pattern, row.name), row.matches);
  }
}

}  // namespace
}  // namespace tarvik
