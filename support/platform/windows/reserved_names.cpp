#include "support/platform/windows/reserved_names.h"

#include <algorithm>
#include <array>
#include <string>

#include "support/platform/windows/wide_names.h"

namespace tarvik {

// Windows takes the part before the first dot, without trailing blanks,
// and compares it as UTF-16, where the superscript digits are U+00B9,
// U+00B2 and U+00B3 (only the two has a CP437 code, 0xFD).
bool is_reserved_name(std::string_view component) {
  std::wstring base = cp437_to_wide(component.substr(0, component.find('.')));
  for (wchar_t& c : base) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  while (!base.empty() && base.back() == L' ') base.pop_back();
  constexpr std::array<std::wstring_view, 6> words = {L"CON", L"PRN",    L"AUX",
                                                      L"NUL", L"CONIN$", L"CONOUT$"};
  if (std::find(words.begin(), words.end(), base) != words.end()) return true;
  if (base.size() != 4 || !(base.starts_with(L"COM") || base.starts_with(L"LPT"))) return false;
  const wchar_t unit = base[3];
  return (unit >= L'1' && unit <= L'9') || unit == L'\u00B9' || unit == L'\u00B2' ||
         unit == L'\u00B3';
}

bool ends_in_reserved_name(std::string_view path) {
  const std::size_t last_separator = path.find_last_of("\\/:");
  return is_reserved_name(
      last_separator == std::string_view::npos ? path : path.substr(last_separator + 1));
}

}  // namespace tarvik
