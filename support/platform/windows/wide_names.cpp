#include "support/platform/windows/wide_names.h"

#include "support/platform/cp437.h"

namespace tarvik {

std::wstring cp437_to_wide(std::string_view cp437) {
  std::wstring wide;
  wide.reserve(cp437.size());
  for (char c : cp437) {
    const auto code = static_cast<std::uint8_t>(c);
    // Control codes stay themselves: a name never holds one, and a glyph
    // would make a different name.
    wide += code < 0x80 ? static_cast<wchar_t>(code) : static_cast<wchar_t>(cp437_to_unicode(code));
  }
  return wide;
}

std::optional<std::string> wide_to_cp437(std::wstring_view wide) {
  std::string cp437;
  cp437.reserve(wide.size());
  for (wchar_t unit : wide) {
    // Every CP437 glyph is in the basic plane: a surrogate is a character without a code.
    if (unit >= 0xD800 && unit <= 0xDFFF) return std::nullopt;
    if (unit < 0x80) {
      cp437 += static_cast<char>(unit);
      continue;
    }
    const auto code = unicode_to_cp437(static_cast<char32_t>(unit));
    if (!code) return std::nullopt;
    cp437 += static_cast<char>(*code);
  }
  return cp437;
}

std::string wide_to_cp437_shown(std::wstring_view wide) {
  std::string shown;
  shown.reserve(wide.size());
  for (std::size_t at = 0; at < wide.size(); ++at) {
    const wchar_t unit = wide[at];
    if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < wide.size() && wide[at + 1] >= 0xDC00 &&
        wide[at + 1] <= 0xDFFF) {
      ++at;  // the pair is one character
      shown += '?';
      continue;
    }
    const auto code = unicode_to_cp437(static_cast<char32_t>(unit));
    shown += code && !(unit >= 0xD800 && unit <= 0xDFFF) ? static_cast<char>(*code) : '?';
  }
  return shown;
}

}  // namespace tarvik
