#pragma once
// Signs of where another process stands, read from the system (Linux), for
// steps that nothing on its screen or output shows: the files it holds
// open, a pipe it has filled.
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/types.h>
#include <system_error>
#include <unistd.h>

namespace tarvik::testing {

// Whether process `pid` holds `file` open: it has reached the step that
// opens the file and not yet closed it.
inline bool holds_open(pid_t pid, const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(file, error);
  if (error) return false;
  const std::filesystem::path descriptors = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(descriptors, error)) {
    std::error_code gone;  // closed meanwhile
    if (std::filesystem::read_symlink(entry.path(), gone) == wanted) return true;
  }
  return false;
}

// Whether the pipe read by `read_end` is full: it takes no more bytes, so
// a writer with more to write waits for a reader. Asked of a write end of
// the same pipe, opened through /proc for the question.
inline bool pipe_full(int read_end) {
  const std::string self = "/proc/self/fd/" + std::to_string(read_end);
  const int write_end = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (write_end < 0) return false;
  pollfd room{write_end, POLLOUT, 0};
  const bool full = ::poll(&room, 1, 0) == 0;
  ::close(write_end);
  return full;
}

}  // namespace tarvik::testing
