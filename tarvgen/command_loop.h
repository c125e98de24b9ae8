#pragma once
#include <string>

namespace tarvgen {

inline std::string command_text;

// Reads command words for good; "system" ends the program.
[[noreturn]] void command_loop();

}  // namespace tarvgen
