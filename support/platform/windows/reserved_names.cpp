#include "support/platform/windows/reserved_names.h"

#include <algorithm>
#include <array>
#include <string>

namespace tarvik {
namespace {

char upper_case(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Windows takes the part before the first dot, without trailing blanks.
bool is_reserved_component(std::string_view component) {
  std::string base;
  for (char c : component.substr(0, component.find('.'))) base += upper_case(c);
  while (!base.empty() && base.back() == ' ') base.pop_back();
  constexpr std::array<std::string_view, 6> words = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::find(words.begin(), words.end(), base) != words.end()) return true;
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '1' &&
         base[3] <= '9';
}

}  // namespace

bool names_reserved_device(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find_first_of("\\/", start), path.size());
    if (is_reserved_component(path.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace tarvik
