#include "support/platform/host/plain_output.h"

#include <cerrno>
#include <unistd.h>

namespace tarvik {

void plain_output::present(text_screen& screen) {
  screen.changes.clear();
  flush();
}

void plain_output::restore(text_screen& screen) { present(screen); }

// A reader that went away (a closed pipe) costs the output, never the files.
void plain_output::flush() {
  std::size_t sent = 0;
  while (sent < pending_.size()) {
    ssize_t n = ::write(fd_, pending_.data() + sent, pending_.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  pending_.clear();
}

}  // namespace tarvik
