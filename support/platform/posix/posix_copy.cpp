// The copy that keeps a file's old contents: written beside the target
// under a hidden name, flushed to the medium, then renamed over the target,
// so that the target is never a part of a copy, whatever stops us.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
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

// A folder and an entry in it, the folder's links resolved.
std::string entry_of(const std::string& host_path) {
  const std::size_t slash = host_path.rfind('/');
  const std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  char resolved[PATH_MAX];
  if (::realpath(folder_of(host_path).c_str(), resolved) == nullptr) return host_path;
  return std::string(resolved) + '/' + name;
}

// Whether `path`, its links followed one by one, comes to the entry `entry`.
bool leads_to(std::string path, const std::string& entry) {
  const std::string wanted = entry_of(entry);
  constexpr int most_links = 40;  // as the kernel follows
  for (int hop = 0; hop < most_links; ++hop) {
    if (entry_of(path) == wanted) return true;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return false;
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0) return false;
    std::string next(target, static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : folder_of(path) + '/' + next;
  }
  return false;
}

bool same_file(int descriptor, const std::string& path) {
  struct stat open_one {};
  struct stat named {};
  return ::fstat(descriptor, &open_one) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open_one.st_dev == named.st_dev && open_one.st_ino == named.st_ino;
}

// Nobody holds the copy's lock once its run is gone.
void remove_unheld(const std::string& temporary) {
  const int leftover = ::open(temporary.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (leftover < 0) return;
  if (::flock(leftover, LOCK_EX | LOCK_NB) == 0 && same_file(leftover, temporary))
    ::unlink(temporary.c_str());
  ::close(leftover);
}

std::string temporary_for(const std::string& target_path) {
  return folder_of(target_path) + "/.tarvik-copy-" + target_path.substr(target_path.rfind('/') + 1);
}

}  // namespace

// The copy's hidden name is the BAK's own, so that a run killed while
// copying leaves at most one, which the next run on that name takes over or
// removes. Its lock tells a copy in progress from one whose run is gone.
host_failure posix_files::claim_copy(const std::string& temporary, int& descriptor) {
  for (;;) {
    descriptor =
        ::open(temporary.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_CREAT, 0600);
    if (descriptor < 0) return failure_of_errno(errno, posix_call::create);
    if (host_failure failure = lock_exclusively(descriptor, waits_);
        failure != host_failure::none) {
      ::close(descriptor);
      descriptor = -1;
      return failure;
    }
    // The run that held it may have moved it to its BAK meanwhile.
    if (same_file(descriptor, temporary)) return host_failure::none;
    ::close(descriptor);
  }
}

void posix_files::remove_left_copy(std::string_view to) {
  std::string target_path;
  bool exists = false;
  if (find_file(to, target_path, exists) == host_failure::none)
    remove_unheld(temporary_for(target_path));
}

host_failure posix_files::keep_copy(std::string_view from, std::string_view to) {
  std::string target_path;
  bool exists = false;
  // A missing folder leaves nothing to keep; the open that follows reports it.
  if (find_file(to, target_path, exists) != host_failure::none) return host_failure::none;
  const std::string temporary = temporary_for(target_path);
  std::string source_path;
  struct stat status {};
  // A missing file leaves nothing to keep; the open that follows reports
  // the name. A copy that a killed run left goes all the same.
  if (find_file(from, source_path, exists) != host_failure::none || !exists ||
      ::stat(source_path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size == 0) {
    remove_unheld(temporary);
    return host_failure::none;
  }
  // The copy would replace the very file that the output leads to, which is
  // then emptied: nothing is touched.
  if (leads_to(source_path, target_path)) return host_failure::access_denied;

  const int source = ::open(source_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (source < 0) return failure_of_errno(errno, posix_call::open);
  int target = -1;
  host_failure failure = claim_copy(temporary, target);
  if (failure != host_failure::none) {
    ::close(source);
    return failure;
  }
  if (::ftruncate(target, 0) != 0) failure = failure_of_errno(errno, posix_call::transfer);
  if (failure == host_failure::none) failure = copy_bytes(source, target, waits_);
  if (failure == host_failure::none && ::fchmod(target, status.st_mode & 0777) != 0) {
    failure = failure_of_errno(errno, posix_call::transfer);
  }
  ::close(source);
  // Moved while its lock is held, so that no other run takes it over halfway.
  if (failure == host_failure::none && ::rename(temporary.c_str(), target_path.c_str()) != 0) {
    failure = errno == EISDIR ? host_failure::access_denied
                              : failure_of_errno(errno, posix_call::create);
  }
  if (failure != host_failure::none) ::unlink(temporary.c_str());
  if (::close(target) != 0 && errno != EINTR && failure == host_failure::none) {
    failure = failure_of_errno(errno, posix_call::transfer);
  }
  if (failure != host_failure::none) return failure;
  flush_folder(folder_of(target_path));
  return host_failure::none;
}

}  // namespace tarvik
