/*
 * Converts between single-byte CP437 codes and Unicode in both directions, and compares names
 * without regard to letter case. One glyph table is the source for all of it: the way out indexes
 * it by code, the way in searches it by code point, and case folding of code points goes through
 * it too. The lenient conversion for typed text, the strict one for names and the comparison of
 * UTF-8 names share one UTF-8 decoder. The tables are constant and nothing is kept between calls,
 * so calls may come in any order.
 */
#include "support/platform/cp437.h"

#include <array>

namespace tarvik {
namespace {

// clang-format off
constexpr std::array<char32_t, 256> glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// Lower case, then upper case, beyond a to z.
struct case_pair {
  std::uint8_t lower, upper;
};
// Folding by code (upper_cases) and by code point (upper_code_point) both read this list, so a
// pair added here reaches both. The two glyphs of a new pair must take equally many UTF-8 bytes,
// or same_utf8_name_but_case would miss it.
constexpr std::array<case_pair, 10> case_pairs = {{{0x87, 0x80},
                                                   {0x81, 0x9A},
                                                   {0x82, 0x90},
                                                   {0x84, 0x8E},
                                                   {0x86, 0x8F},
                                                   {0x91, 0x92},
                                                   {0x94, 0x99},
                                                   {0xA4, 0xA5},
                                                   {0xE5, 0xE4},
                                                   {0xED, 0xE8}}};

// Starts as the identity, so a code without a pair folds to itself; then 'a' (97) becomes 65 and
// 0x81 becomes 0x9A.
constexpr std::array<std::uint8_t, 256> upper_cases = [] {
  std::array<std::uint8_t, 256> upper{};
  for (int code = 0; code < 256; ++code) upper[code] = static_cast<std::uint8_t>(code);
  for (int code = 'a'; code <= 'z'; ++code) upper[code] = static_cast<std::uint8_t>(code - 32);
  for (const case_pair& pair : case_pairs) upper[pair.lower] = pair.upper;
  return upper;
}();

// The upper case of a code point that is a lower-case letter of the pairs.
char32_t upper_code_point(char32_t code_point) {
  // Letters a to z are not folded here: the caller sends bytes below 0x80 through upper_cases.
  // 0x00E9 gives 0x00C9, while 0x00C9 itself, like an unpaired character, comes back unchanged.
  for (const case_pair& pair : case_pairs) {
    if (glyphs[pair.lower] == code_point) return glyphs[pair.upper];
  }
  return code_point;
}

}  // namespace

// Codes 0 and 32 both give U+0020, so a 0 converted this way comes back as 32.
char32_t cp437_to_unicode(std::uint8_t code) { return glyphs[code]; }

std::optional<std::uint8_t> unicode_to_cp437(char32_t code_point) {
  // Must come before the searches: the table holds glyphs at the control codes, so a tab (9) would
  // not be found there.
  if (code_point < 128) return static_cast<std::uint8_t>(code_point);
  for (int code = 128; code < 256; ++code) {
    if (glyphs[code] == code_point) return static_cast<std::uint8_t>(code);
  }
  // The control-code glyphs and the house: typed as symbols, they are those codes.
  for (int code = 1; code < 32; ++code) {
    if (glyphs[code] == code_point) return static_cast<std::uint8_t>(code);
  }
  if (code_point == glyphs[127]) return 127;
  return std::nullopt;
}

// The lead byte takes the top bits and each following byte six more: 0xE9 splits into 3 and 0x29,
// giving C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string cp437_to_utf8(std::string_view cp437, bool glyphs_for_controls) {
  std::string out;
  append_cp437_as_utf8(out, cp437, glyphs_for_controls);
  return out;
}

void append_cp437_as_utf8(std::string& out, std::string_view cp437, bool glyphs_for_controls) {
  // A lower bound, since a code gives one to three bytes; the string may still grow.
  out.reserve(out.size() + cp437.size());
  for (char ch : cp437) {
    auto code = static_cast<std::uint8_t>(ch);
    // 127 is kept out here because it passes the test for 32 and above, yet has a glyph of its own
    // to show when glyphs are asked for.
    if (code < 128 && (code >= 32 || !glyphs_for_controls) && code != 127) {
      out += ch;
    } else if (code == 127 && !glyphs_for_controls) {
      out += ch;
    } else {
      // Codes from 128 up come here whatever the flag says; 0 to 31 and 127 only with it.
      append_utf8(out, glyphs[code]);
    }
  }
}

namespace {

// How many bytes the well-formed character at `at` takes, and its code
// point; 0 when the byte there starts none (no overlong forms, no
// surrogates, nothing past U+10FFFF).
std::size_t well_formed_at(std::string_view utf8, std::size_t at, char32_t& code_point) {
  struct lead_range {
    std::uint8_t first, last;
    std::size_t continuation;
    std::uint8_t next_low, next_high;
  };
  // The narrowed second-byte ranges do the strict part: after E0 and F0 they shut out overlong
  // forms, after ED the surrogates, after F4 anything past U+10FFFF. Bytes 80 to C1 and F5 to FF
  // are in no row and so start no character.
  static constexpr lead_range leads[] = {
      {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
      {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
      {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
  };
  const auto lead = static_cast<std::uint8_t>(utf8[at]);
  for (const lead_range& range : leads) {
    if (lead < range.first || lead > range.last) continue;
    // The character is cut off by the end of the text; this also keeps the loop below from reading
    // past it.
    if (utf8.size() - at <= range.continuation) return 0;
    // Keeps the payload bits of the lead: masks 0x1F, 0x0F and 0x07 for one, two and three
    // continuation bytes. E2 99 A5 starts with 2 and ends as 0x2665. A later failure leaves a
    // partial value here, so callers use it only when the length is not 0.
    code_point = lead & (0x7F >> (range.continuation + 1));
    for (std::size_t k = 1; k <= range.continuation; ++k) {
      const auto next = static_cast<std::uint8_t>(utf8[at + k]);
      const std::uint8_t low = k == 1 ? range.next_low : 0x80;
      const std::uint8_t high = k == 1 ? range.next_high : 0xBF;
      if (next < low || next > high) return 0;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    return range.continuation + 1;
  }
  return 0;
}

}  // namespace

std::string typed_utf8_to_cp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t code_point = 0;
    const std::size_t length =
        static_cast<std::uint8_t>(utf8[at]) < 0x80 ? 0 : well_formed_at(utf8, at, code_point);
    // ASCII and malformed bytes both land here. Stepping a single byte lets a character that
    // starts right after a stray byte still be decoded.
    if (length == 0) {
      out += utf8[at++];
      continue;
    }
    const std::optional<std::uint8_t> code = unicode_to_cp437(code_point);
    out += code ? static_cast<char>(*code) : '?';
    at += length;
  }
  return out;
}

// Strict, for names: the same well-formed rule as typed text, but a byte
// outside it or a character without a CP437 code makes no name at all.
std::optional<std::string> utf8_to_cp437(std::string_view utf8) {
  // An empty input gives an empty string, not nullopt.
  std::string out;
  out.reserve(utf8.size());
  std::size_t at = 0;
  while (at < utf8.size()) {
    if (static_cast<std::uint8_t>(utf8[at]) < 0x80) {
      out += utf8[at++];
      continue;
    }
    char32_t code_point = 0;
    const std::size_t length = well_formed_at(utf8, at, code_point);
    if (length == 0) return std::nullopt;
    const std::optional<std::uint8_t> code = unicode_to_cp437(code_point);
    if (!code) return std::nullopt;
    out += static_cast<char>(*code);
    at += length;
  }
  return out;
}

std::uint8_t cp437_upper_case(std::uint8_t code) { return upper_cases[code]; }

bool same_name_but_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter where char is signed: a code from 128 up would otherwise be a negative
    // index.
    if (upper_cases[static_cast<std::uint8_t>(a[i])] !=
        upper_cases[static_cast<std::uint8_t>(b[i])])
      return false;
  }
  return true;
}

// Both cases of every pair take the same number of bytes in UTF-8, so names
// of different lengths never match, and equal bytes need no decoding.
bool same_utf8_name_but_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  std::size_t at = 0;
  while (at < a.size()) {
    const auto x = static_cast<std::uint8_t>(a[at]);
    const auto y = static_cast<std::uint8_t>(b[at]);
    // The table is indexed by CP437 code, so it fits these bytes only while they are ASCII; an
    // ASCII byte never matches part of a longer character.
    if (x < 0x80 || y < 0x80) {
      if (upper_cases[x] != upper_cases[y] || (x >= 0x80) != (y >= 0x80)) return false;
      ++at;
      continue;
    }
    char32_t first = 0;
    char32_t second = 0;
    const std::size_t length = well_formed_at(a, at, first);
    // One index serves both names, so they may move on by a whole character only when both have
    // the same length here.
    if (length == 0 || well_formed_at(b, at, second) != length) {
      // Bytes that are no character compare as bytes.
      if (x != y) return false;
      ++at;
      continue;
    }
    // Compared as code points because the lead bytes can differ between cases: σ is CF 83 and Σ is
    // CE A3, and both fold to 0x03A3.
    if (first != second && upper_code_point(first) != upper_code_point(second)) return false;
    at += length;
  }
  return true;
}

}  // namespace tarvik
