#pragma once
// Signs of where another process stands, read from the system (Linux), for
// steps that nothing on its screen or output shows: the files it holds
// open.
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <system_error>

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

}  // namespace tarvik::testing
