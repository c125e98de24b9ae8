#pragma once
// Reading one value from the keyboard: prompt, entered line, item rules,
// "Redo from start" until a line makes a valid item.
#include <string>
#include <string_view>

namespace tarvik {

inline constexpr int longest_entered_line = 255;

// Whether "? " is written behind the prompt.
enum class question_mark { none, added };

// The value of the first accepted line.
std::string read_text(std::string_view prompt, question_mark mark = question_mark::none);
float read_number(std::string_view prompt, question_mark mark = question_mark::none);

// One entered line (0 to 255 characters), echoed on the screen; the line
// editor on a terminal, the next input line otherwise. No line end after it.
std::string take_entered_line();

}  // namespace tarvik
