#pragma once
#include "tarvgen/program_state.h"

namespace tarvgen {

// Reads command words for good; "system" ends the program.
[[noreturn]] void command_loop(const program_state& state);

}  // namespace tarvgen
