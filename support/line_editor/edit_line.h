#pragma once
// The line editor: what every key does while a line is typed on a terminal.
#include <string>

namespace tarvik {

// Edits one line from the output position where the prompt ended and returns
// it on Enter (0 to 255 characters). Ctrl-C and Ctrl-Break end the program
// through break_end instead; a hang-up or SIGTERM through signal_end.
std::string edit_line();

}  // namespace tarvik
