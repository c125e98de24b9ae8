/*
 * Moves bytes through POSIX read and write; a read reports end of input and errors alike as an
 * empty result, while a write repeats until everything is out or fails.
 */
#include "support/platform/host/standard_streams.h"

#include <cerrno>
#include <unistd.h>

namespace tarvik {

stream_read read_stream(int stream, char* bytes, std::size_t count) {
  const ssize_t n = ::read(stream, bytes, count);
  // Returned rather than retried, so the caller can check for signals.
  if (n < 0 && errno == EINTR) return {0, true};
  if (n <= 0) return {};
  return {static_cast<std::size_t>(n), false};
}

bool write_stream(int stream, const char* bytes, std::size_t count) {
  std::size_t sent = 0;
  while (sent < count) {
    const ssize_t n = ::write(stream, bytes + sent, count - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace tarvik
