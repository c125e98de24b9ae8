#pragma once

namespace tarvshelf {

inline constexpr int lines_per_library = 10;

// Asks for a library name and up to ten lines, appending each line the moment
// it is entered. Returns after the tenth; "quit" ends the program.
void record_library();

}  // namespace tarvshelf
