#pragma once
// How one entered line becomes a value: the text item and number item rules.
#include <string>
#include <string_view>

namespace tarvik {

// The character that follows an item; end_of_line when the item took the whole line.
inline constexpr int end_of_line = -1;

struct text_item_result {
  std::string value;
  int terminator = end_of_line;
};

struct number_item_result {
  float value = 0.0f;
  int terminator = end_of_line;
  bool overflow = false;  // beyond the single-precision range: "Overflow"
};

text_item_result text_item(std::string_view line);
number_item_result number_item(std::string_view line);

}  // namespace tarvik
