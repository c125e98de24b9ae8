#pragma once
// The host's own reads and writes of the standard streams (0, 1, 2), for the
// line input and the plain output, which are the same on every host: read()
// and write() on POSIX, ReadFile and WriteFile on Windows. Bytes as they are,
// never a text mode.
#include <cstddef>

#include "support/platform/waiter.h"

namespace tarvik {

struct stream_read {
  std::size_t count = 0;   // bytes read; 0 with `cut_short` false: the input ended or failed
  bool cut_short = false;  // a signal cut the read short: wait again
};

// The host's own handle of a standard stream, for a wait on it.
native_handle stream_handle(int stream);
// Reads what is there, up to `count` bytes; called when the waiter said the
// stream is ready, so it does not block for long.
stream_read read_stream(int stream, char* bytes, std::size_t count);
// Drops what was typed at a terminal (or console) and not yet read.
void discard_stream_input(int stream);

}  // namespace tarvik
