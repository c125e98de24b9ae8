#pragma once
// Writing all of some bytes to a terminal, pipe or file that may stop taking
// them (a terminal whose reader paused, a pipe nobody reads): the wait for it
// goes through the waiter, so that a signal that ends the program ends it too.
// Each host has its own (posix_output_writes.cpp, windows/windows_streams.cpp).
#include <string_view>

#include "support/platform/waiter.h"

namespace tarvik {

enum class output_result { written, failed, abandoned };

// `waits` may be null (no signal can reach the wait): it then blocks in write().
// Abandoned: an ending signal came while the output took nothing; the bytes
// left are dropped, and so should be all later ones. `apart_from_display`:
// output that the display is not writing itself (a transcript); its wait
// lets the break key and a stop act as at a prompt, and a break typed
// meanwhile abandons it too, the key left for the keyboard to read.
// `never_blocks`: `fd` was opened non-blocking (with `waits` given), so the
// bytes are written at once and waited for only when the output takes none;
// any other is looked at before each write, which would block.
output_result write_whole(int fd, std::string_view bytes, waiter* waits,
                          bool apart_from_display = false, bool never_blocks = false);

}  // namespace tarvik
