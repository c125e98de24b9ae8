#include "support/platform/standard_streams.h"

#include <cerrno>
#include <termios.h>
#include <unistd.h>

namespace tarvik {

native_handle stream_handle(int stream) { return stream; }

stream_read read_stream(int stream, char* bytes, std::size_t count) {
  const ssize_t n = ::read(stream, bytes, count);
  if (n < 0 && errno == EINTR) return {0, true};
  if (n <= 0) return {};
  return {static_cast<std::size_t>(n), false};
}

// Keys typed at a terminal in its own line mode and not yet read.
void discard_stream_input(int stream) { ::tcflush(stream, TCIFLUSH); }

}  // namespace tarvik
