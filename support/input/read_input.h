#pragma once
// Reading one value from the keyboard: prompt, entered line, item rules,
// "Redo from start" until a line makes a valid item.
#include <string>
#include <string_view>

namespace tarvik {

inline constexpr int longest_entered_line = 255;

// The target changes only on an accepted line.
void read_input(std::string_view prompt, bool add_question_mark, std::string& target);
void read_input(std::string_view prompt, bool add_question_mark, float& target);

// One entered line (0 to 255 characters), echoed on the screen; the line
// editor on a terminal, the next input line otherwise. No line end after it.
std::string take_entered_line();

}  // namespace tarvik
