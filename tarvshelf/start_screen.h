#pragma once
// The librarian: its start screen and the recording of ten-line libraries,
// one loop for the whole run (no nested calls, however many recordings).
#include <string>
#include <string_view>

#include "tarvshelf/librarian_state.h"

namespace tarvshelf {

inline constexpr const char* configuration_file = "tvk.txt";

// The program: start screen, recording, start screen again, until choice 2
// or "quit".
[[noreturn]] void run_librarian();

// One pass of the start screen; returns when a recording is to start.
void start_screen(librarian_state& state);

// "C:\" and the drive's current directory, from the first character of `spec`.
std::string drive_current_directory(std::string_view spec);
// The first ordinary file matching `pattern`, or "" when none does.
std::string first_matching_file(std::string_view pattern);

}  // namespace tarvshelf
