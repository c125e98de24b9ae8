#pragma once
// The librarian's start screen: the configuration line, the drive's
// directory and first matching file, and the menu.
#include <string>
#include <string_view>

namespace tarvshelf {

inline constexpr const char* configuration_file = "tvk.txt";

// One pass of the start screen; returns when a recording is to start.
void start_screen();

// "C:\" and the drive's current directory, from the first character of `spec`.
std::string drive_current_directory(std::string_view spec);
// The first ordinary file matching `pattern`, or "" when none does.
std::string first_matching_file(std::string_view pattern);

}  // namespace tarvshelf
