#pragma once
// Names between CP437 (the drive side) and UTF-16 (the Win32 calls). Names
// only: file contents are bytes and never converted.
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

std::wstring cp437_to_wide(std::string_view cp437);
// Nothing when a character has no CP437 code (or the UTF-16 is broken).
std::optional<std::string> wide_to_cp437(std::wstring_view wide);
// For showing: "?" for each character without a CP437 code (one for a
// surrogate pair).
std::string wide_to_cp437_shown(std::wstring_view wide);

}  // namespace tarvik
