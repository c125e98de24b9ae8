// Any entered line through the number item rule. An accepted value prints,
// and its printed form read back prints the same again; the one exception is
// a power of ten whose nearest single lies just below it (1E-38, 1E+28), where
// seven-digit steps are finer than the singles and 1E-38 comes back as
// 9.999999E-39. A sign put before a number gives the negated value. A
// printed number with a type mark behind it reads back as without one: any
// number with !, # or @, a whole one of 16 or 32 bits with % or &.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "support/input/input_items.h"
#include "support/console/number_text.h"

namespace tarvik::fuzz {
namespace {

bool is_blank_after_number(int c) { return c == ' ' || c == '\t' || c == '\n'; }

// The texts that may come back changed, with what they come back as.
bool is_power_of_ten_exception(const std::string& text, const std::string& again) {
  struct exception_case {
    const char* printed;
    const char* read_back;
  };
  static constexpr exception_case cases[] = {
      {" 1E-38", " 9.999999E-39"},
      {"-1E-38", "-9.999999E-39"},
      {" 1E+28", " 9.999999E+27"},
      {"-1E+28", "-9.999999E+27"},
  };
  for (const exception_case& c : cases) {
    if (text == c.printed && again == c.read_back) return true;
  }
  return false;
}

void check_item(const std::string& line) {
  const number_item_result item = number_item(line);
  const int t = item.terminator;
  if (t != end_of_line && (t < 0 || t > 255)) fail("terminator out of range for " + shown(line));
  if (is_blank_after_number(t)) fail("a blank as terminator for " + shown(line));
  if (item.overflow) {
    if (item.value != 0.0f) fail("an overflow with a value for " + shown(line));
    return;
  }

  const std::string text = number_text(item.value);
  if (text.size() < 2 || text.size() > 13) fail("number text " + shown(text) + " of bad length");
  if (text[0] != ' ' && text[0] != '-') fail("number text " + shown(text) + " without a sign");
  if ((text[0] == '-') != (item.value < 0.0f)) {
    fail("number text " + shown(text) + " of wrong sign");
  }

  const number_item_result again = number_item(text);
  if (again.overflow || again.terminator != end_of_line) {
    fail("number text " + shown(text) + " of " + shown(line) + " not read back whole");
  }
  const std::string text_again = number_text(again.value);
  if (text_again != text && !is_power_of_ten_exception(text, text_again)) {
    fail(shown(line) + " prints " + shown(text) + ", which reads back as " + shown(text_again));
  }

  // A type mark behind the printed form keeps its value where the mark
  // allows it; seven-digit whole numbers are exact in the printed form.
  const float whole = std::nearbyint(again.value);
  for (const char mark : {'!', '#', '@', '%', '&'}) {
    const bool fits = mark == '%'   ? whole == again.value && std::fabs(whole) <= 32767.0f
                      : mark == '&' ? whole == again.value && std::fabs(whole) < 1e7f
                                    : true;
    if (!fits) continue;
    const number_item_result marked = number_item(text + mark);
    if (marked.overflow || marked.terminator != end_of_line || marked.value != again.value) {
      fail(shown(text + mark) + " does not read back as " + shown(text));
    }
  }

  // A leading sign is its own: "-" before a number negates it.
  if (!line.empty() && ((line[0] >= '0' && line[0] <= '9') || line[0] == '.')) {
    const number_item_result negated = number_item("-" + line);
    if (negated.overflow || negated.terminator != item.terminator || negated.value != -item.value) {
      fail("\"-\" before " + shown(line) + " does not negate it");
    }
  }
}

}  // namespace
}  // namespace tarvik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvik::fuzz::check_item(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
