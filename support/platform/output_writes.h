#pragma once
// Writing all of some bytes to a terminal, pipe or file that may stop taking
// them (a terminal whose reader paused, a pipe nobody reads): the wait for it
// goes through the waiter, so that a signal that ends the program ends it too.
// Each host has its own (posix_output_writes.cpp, windows/windows_streams.cpp).
#include <cstdint>
#include <string_view>

#include "support/platform/waiter.h"

namespace tarvik {

enum class output_result { written, failed, abandoned };

// Whose output it is.
enum class output_writer : std::uint8_t {
  // The display's own (the terminal's screen): a stop waits until it is out.
  display,
  // Output that the display is not writing itself (a transcript): its wait
  // lets the break key and a stop act as at a prompt, and a break typed
  // meanwhile abandons it too, the key left for the keyboard to read.
  apart_from_display,
};
// How the descriptor was opened.
enum class output_blocking : std::uint8_t {
  // A write may block: the output is looked at before each write.
  may_block,
  // Opened non-blocking (with `waits` given): the bytes are written at once
  // and waited for only when the output takes none.
  never_blocks,
};

// `waits` may be null (no signal can reach the wait): it then blocks in write().
// Abandoned: an ending signal came while the output took nothing; the bytes
// left are dropped, and so should be all later ones.
output_result write_whole(int fd, std::string_view bytes, waiter* waits,
                          output_writer writer = output_writer::display,
                          output_blocking blocking = output_blocking::may_block);

}  // namespace tarvik
