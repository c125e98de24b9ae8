// The copy that keeps a file's old contents: written beside the target
// under a hidden name, flushed to the medium, then renamed over the target,
// so that the target is never a part of a copy, whatever stops us.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "support/platform/posix/posix_errors.h"
#include "support/platform/posix/posix_files.h"

namespace tarvik {
namespace {

std::string folder_of(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  return slash == std::string::npos ? std::string(".") : host_path.substr(0, slash);
}

// Copies every byte of `source` into `target`, then onto the medium.
host_failure copy_bytes(int source, int target, waiter& waits) {
  std::array<char, 64 * 1024> chunk{};
  for (;;) {
    // A copy of a large file must not outlast a signal that ends the program.
    if (waits.ending_signal() != 0) return host_failure::interrupted;
    ssize_t got = ::read(source, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure_of_errno(errno, posix_call::transfer);
    if (got == 0) break;
    std::size_t put = 0;
    while (put < static_cast<std::size_t>(got)) {
      ssize_t n = ::write(target, chunk.data() + put, static_cast<std::size_t>(got) - put);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failure_of_errno(errno, posix_call::transfer);
      if (n == 0) return host_failure::disk_full;
      put += static_cast<std::size_t>(n);
    }
  }
  if (::fsync(target) != 0 && errno != EINVAL) return failure_of_errno(errno, posix_call::transfer);
  return host_failure::none;
}

// The rename is on the medium once its folder is: asked for, but a file
// system that cannot flush a folder still has a whole copy or none.
void flush_folder(const std::string& folder) {
  int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  [[maybe_unused]] int ignored = ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

host_failure posix_files::keep_copy(std::string_view from, std::string_view to) {
  std::string source_path;
  bool exists = false;
  // A missing file or folder leaves nothing to keep; the open that follows
  // reports the name.
  if (find_file(from, source_path, exists) != host_failure::none || !exists) {
    return host_failure::none;
  }
  struct stat status {};
  if (::stat(source_path.c_str(), &status) != 0) {
    return errno == ENOENT || errno == ENOTDIR ? host_failure::none
                                               : failure_of_errno(errno, posix_call::open);
  }
  if (!S_ISREG(status.st_mode) || status.st_size == 0) return host_failure::none;

  std::string target_path;
  if (host_failure failure = find_file(to, target_path, exists); failure != host_failure::none) {
    return failure;
  }
  const int source = ::open(source_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (source < 0) return failure_of_errno(errno, posix_call::open);
  // A hidden name, which the librarian's list of files passes over.
  std::string temporary = folder_of(target_path) + "/.tarvik-copy-XXXXXX";
  const int target = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (target < 0) {
    host_failure failure = failure_of_errno(errno, posix_call::create);
    ::close(source);
    return failure;
  }
  host_failure failure = copy_bytes(source, target, waits_);
  if (failure == host_failure::none && ::fchmod(target, status.st_mode & 0777) != 0) {
    failure = failure_of_errno(errno, posix_call::transfer);
  }
  ::close(source);
  if (::close(target) != 0 && errno != EINTR && failure == host_failure::none) {
    failure = failure_of_errno(errno, posix_call::transfer);
  }
  if (failure == host_failure::none && ::rename(temporary.c_str(), target_path.c_str()) != 0) {
    failure = errno == EISDIR ? host_failure::access_denied : failure_of_errno(errno, posix_call::create);
  }
  if (failure != host_failure::none) {
    ::unlink(temporary.c_str());
    return failure;
  }
  flush_folder(folder_of(target_path));
  return host_failure::none;
}

}  // namespace tarvik
