#pragma once
// Code page 437: the character set of the screen and of file names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

// The Unicode code point of the glyph for a CP437 code (0 shows as a blank).
char32_t cp437_to_unicode(std::uint8_t code);
// The CP437 code of a code point, if it has one. ASCII maps to itself.
std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point);

void append_utf8(std::string& out, char32_t code_point);
// CP437 bytes to UTF-8; control codes 1 to 31 become their glyphs only when
// `glyphs_for_controls` (the screen), and stay bytes otherwise (file names).
std::string cp437_to_utf8(std::string_view cp437, bool glyphs_for_controls = false);
// The same, added to the end of `out`.
void append_cp437_as_utf8(std::string& out, std::string_view cp437,
                          bool glyphs_for_controls = false);
// Text that came in from outside, UTF-8, as the keyboard takes it: each
// well-formed character becomes its CP437 code, or "?" when it has none; a
// byte that is no part of well-formed UTF-8 stays as its own code, so that
// CP437 text passes unchanged.
std::string typed_utf8_to_cp437(std::string_view utf8);
// UTF-8 to CP437; nothing when a character has no CP437 code or the UTF-8 is broken.
std::optional<std::string> utf8_to_cp437(std::string_view utf8);

// Letter case in file names, alike on every host: the CP437 letters that
// have both cases are a to z and ten pairs beyond them (ç Ç, ü Ü, é É, ä Ä,
// å Å, æ Æ, ö Ö, ñ Ñ, σ Σ, φ Φ). A name is found in either case of these;
// every other character stands for itself.
std::uint8_t cp437_upper_case(std::uint8_t code);
// Whether two CP437 names differ at most in the case of those letters.
bool same_name_but_case(std::string_view a, std::string_view b);
// The same for two names in UTF-8, as a host stores them.
bool same_utf8_name_but_case(std::string_view a, std::string_view b);

}  // namespace tarvik
