/*
 * Compares where standard error and standard output lead, and writes lines straight to the error
 * descriptor, giving up silently when a write fails.
 */
#include "support/platform/standard_error.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

bool standard_error_apart_from_output() {
  struct stat output {};
  struct stat error {};
  if (::fstat(STDERR_FILENO, &error) != 0) return false;
  if (::fstat(STDOUT_FILENO, &output) != 0) return true;
  // An inode number is unique only within its device; after 2>&1 both match, giving false.
  return output.st_dev != error.st_dev || output.st_ino != error.st_ino;
}

void write_standard_error_line(std::string_view line) {
  // Joined first, so text and newline leave in one write() unless it is cut short.
  const std::string whole = std::string(line) + "\n";
  std::size_t written = 0;
  while (written < whole.size()) {
    const ssize_t n = ::write(STDERR_FILENO, whole.data() + written, whole.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace tarvik
