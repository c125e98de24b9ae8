// Any entered line through the text item rule. The value is a piece of the
// line: between the quotes for a quoted item, otherwise the line up to the
// first comma without leading blanks and trailing spaces. An accepted value
// typed again (quoted again when it was quoted) gives the same value.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "support/input/input_items.h"

namespace tarvik::fuzz {
namespace {

bool is_leading_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void check_item(const std::string& line) {
  const text_item_result item = text_item(line);
  const std::string& value = item.value;
  const int t = item.terminator;
  if (t != end_of_line && (t < 0 || t > 255)) fail("terminator out of range for " + shown(line));
  if (value.size() > line.size()) fail("value longer than the line " + shown(line));

  std::size_t start = 0;
  while (start < line.size() && is_leading_blank(line[start])) ++start;
  const bool quoted = start < line.size() && line[start] == '"';

  if (quoted) {
    if (line.compare(start + 1, value.size(), value) != 0) {
      fail("quoted value " + shown(value) + " is not what follows the quote in " + shown(line));
    }
    if (value.find('"') != std::string::npos) {
      fail("a quote inside the quoted value of " + shown(line));
    }
    if (t != end_of_line && is_leading_blank(static_cast<char>(t))) {
      fail("a blank as terminator for " + shown(line));
    }
    if (t == end_of_line) {
      const text_item_result again = text_item("\"" + value + "\"");
      if (again.value != value || again.terminator != end_of_line) {
        fail("quoted value " + shown(value) + " of " + shown(line) + " does not read back");
      }
    }
    return;
  }

  if (line.compare(start, value.size(), value) != 0) {
    fail("value " + shown(value) + " is not where the item starts in " + shown(line));
  }
  const std::size_t comma = line.find(',');
  if (t != (comma == std::string::npos ? end_of_line : ',')) {
    fail("the terminator of " + shown(line) + " is not its first comma or its end");
  }
  if (value.find(',') != std::string::npos) fail("a comma in the value of " + shown(line));
  if (!value.empty() && value.back() == ' ') {
    fail("a trailing blank in the value of " + shown(line));
  }
  if (!value.empty() && is_leading_blank(value.front())) {
    fail("a leading blank in the value of " + shown(line));
  }
  // Only spaces lie between the value and the terminator.
  const std::size_t end = comma == std::string::npos ? line.size() : comma;
  if (line.find_first_not_of(' ', start + value.size()) < end) {
    fail("value " + shown(value) + " stops short in " + shown(line));
  }
  if (t == end_of_line) {
    const text_item_result again = text_item(value);
    if (again.value != value || again.terminator != end_of_line) {
      fail("value " + shown(value) + " of " + shown(line) + " does not read back");
    }
  }
}

}  // namespace
}  // namespace tarvik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvik::fuzz::check_item(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
