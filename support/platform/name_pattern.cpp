/*
 * Matches a file name against a wildcard pattern by cutting both in two and running one
 * backtracking matcher over each pair of parts.
 */
#include "support/platform/name_pattern.h"

#include "support/platform/cp437.h"

namespace tarvik {
namespace {

std::uint8_t upper_case(char c) { return cp437_upper_case(static_cast<std::uint8_t>(c)); }

bool part_matches(std::string_view pattern, std::string_view part) {
  constexpr std::size_t no_star = std::string_view::npos;
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t star = no_star;
  std::size_t resume = 0;
  while (n < part.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // The star takes nothing at first; only the latest one is remembered, since widening an
      // earlier star could gain nothing more.
      star = p++;
      resume = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || upper_case(pattern[p]) == upper_case(part[n]))) {
      ++p;
      ++n;
    } else if (star != no_star) {
      // With *ab against aab, b fails on the second a, so the star takes the first a and ab is
      // tried again from index 1.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) ++p;
  return p == pattern.size();
}

struct split_name {
  std::string_view name;
  std::string_view extension;
};

split_name split_at(std::string_view text, std::size_t dot) {
  // A leading dot starts no extension: .profile is all name.
  if (dot == std::string_view::npos || dot == 0) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

}  // namespace

bool matches_pattern(std::string_view pattern, std::string_view name) {
  split_name wanted = split_at(pattern, pattern.find('.'));
  split_name found = split_at(name, name.rfind('.'));
  return part_matches(wanted.name, found.name) && part_matches(wanted.extension, found.extension);
}

}  // namespace tarvik
