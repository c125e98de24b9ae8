#include "support/platform/output_writes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <unistd.h>

namespace tarvik {
namespace {

// A pipe that polls writable takes this much without blocking.
constexpr std::size_t chunk = PIPE_BUF;

bool writable_now(int fd) {
  pollfd look{fd, POLLOUT, 0};
  return ::poll(&look, 1, 0) != 0;  // an error is for write() to tell
}

}  // namespace

output_result write_whole(int fd, std::string_view bytes, waiter* waits, output_writer writer,
                          output_blocking blocking) {
  const bool look_first = waits != nullptr && blocking == output_blocking::may_block;
  bool look = look_first;
  while (!bytes.empty()) {
    if (look && !writable_now(fd)) {
      // Only an output that takes nothing waits: a signal recorded while the
      // output flows still lets the last frame and the restore out.
      const wait_outcome outcome = waits->wait_reacting(writer == output_writer::apart_from_display
                                                            ? wait_request::for_unread_output(fd)
                                                            : wait_request::for_output(fd));
      if (outcome.event == wait_event::signal || outcome.event == wait_event::break_typed) {
        return output_result::abandoned;
      }
      continue;
    }
    const std::size_t size = waits != nullptr ? std::min(bytes.size(), chunk) : bytes.size();
    const ssize_t count = ::write(fd, bytes.data(), size);
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      look = look_first;
    } else if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (waits != nullptr && waits->ending_signal() != 0 && !writable_now(fd)) {
        return output_result::abandoned;
      }
      // Full: the write that never blocks waits, like any other, until the
      // output takes bytes again.
      look = waits != nullptr;
    } else {
      return output_result::failed;
    }
  }
  return output_result::written;
}

}  // namespace tarvik
