#pragma once

namespace tarvshelf {

// The program: start screen, recording, start screen again, until choice 2
// or "quit". One loop for the whole run (no nested calls, however many
// recordings).
[[noreturn]] void run_librarian();

}  // namespace tarvshelf
