// Appending beside other programs: the lock, writing over an old end mark,
// and knowing a file as the last append left it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "support/platform/posix/posix_errors.h"
#include "support/platform/posix/posix_files.h"

namespace tarvik {
namespace {

bool not_after(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec <= b.tv_nsec);
}

}  // namespace

// The lock is exclusive: an opening that writes several times (a line longer
// than the buffer, or over an end mark) keeps its bytes together, and one
// that writes once costs the same call. It is mostly held only while writing
// and closing, so a wait for it is short (an append over an end mark holds
// it from its open); a signal that ends the program ends the wait.
host_failure posix_files::take_lock(handle_facts& facts, host_handle handle) {
  for (;;) {
    if (::flock(handle, LOCK_EX) == 0) break;
    if (errno == EINTR) {
      if (waits_.ending_signal() != 0) return host_failure::interrupted;
      continue;
    }
    // No locks on this file system (some network and FUSE ones): go on
    // without, as every program there must.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL || errno == ENOSYS) break;
    return failure_of_errno(errno, posix_call::transfer);
  }
  // Whoever held the lock may have written: from now on the size is asked
  // for again.
  facts.locked = true;
  return host_failure::none;
}

host_failure posix_files::lock(host_handle handle) {
  auto known = facts_.find(handle);
  if (known == facts_.end() || !S_ISREG(known->second.type) || known->second.locked) {
    return host_failure::none;
  }
  return take_lock(known->second, handle);
}

host_failure posix_files::write_from(host_handle handle, std::uint64_t position) {
  if (auto known = facts_.find(handle); known != facts_.end() && known->second.at_end) {
    // Only the appending flag changes; the others stay as open set them.
    if (::fcntl(handle, F_SETFL, O_NONBLOCK) != 0) {
      return failure_of_errno(errno, posix_call::transfer);
    }
    known->second.at_end = false;
  }
  return seek(handle, position);
}

// The open's own fstat() answers it, so the append after an append costs no
// read of the file's end. The change time must be the one that append's own
// writes gave the file: no later than the clock at its close.
bool posix_files::as_last_appended(host_handle handle) {
  auto known = facts_.find(handle);
  if (!last_append_known_ || known == facts_.end() || !known->second.at_end) return false;
  const file_state& now = known->second.state;
  return now.device == last_append_.device && now.inode == last_append_.inode &&
         now.size == last_append_.size && not_after(now.changed, last_append_closed_);
}

}  // namespace tarvik
