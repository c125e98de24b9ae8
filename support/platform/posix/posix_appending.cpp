// Appending beside other programs: the lock, writing over an old end mark,
// and knowing a file as the last append left it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sched.h>

#include "support/platform/posix/file_clock.h"
#include "support/platform/posix/posix_errors.h"
#include "support/platform/posix/posix_files.h"

namespace tarvik {
namespace {

// Some network and FUSE file systems have no locks of a kind.
bool locks_refused(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

// 0 when taken, EWOULDBLOCK while another holds it, else why not.
int try_flock(int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno; }

// The whole file, owned by the open file as flock's lock is.
int try_record_lock(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return 0;
  return errno == EAGAIN || errno == EACCES ? EWOULDBLOCK : errno;
}

// A holder writes once and closes: the first tries come at once; then the
// pauses grow, up to a few looks a second for a lock that a tool holds long.
std::chrono::microseconds pause_before(int attempt) {
  constexpr int tries_at_once = 3;
  if (attempt < tries_at_once) return std::chrono::microseconds(0);
  return std::min(std::chrono::microseconds(50'000),
                  std::chrono::microseconds(250) * (1 << std::min(attempt - tries_at_once, 8)));
}

}  // namespace

// Never blocks outside the waiter: a person may break off the wait for a
// lock that another program holds, or stop the program, as at a prompt.
host_failure lock_exclusively(int fd, waiter& waits) {
  bool by_record = false;
  for (int attempt = 0;; ++attempt) {
    const int outcome = by_record ? try_record_lock(fd) : try_flock(fd);
    if (outcome == 0) return host_failure::none;
    if (outcome == EINTR) continue;
    if (outcome != EWOULDBLOCK) {
      if (!locks_refused(outcome)) return failure_of_errno(outcome, posix_call::transfer);
      // No locks at all here: go on without, as every program there must;
      // each opening still writes its bytes in one call at the end.
      if (by_record) return host_failure::none;
      by_record = true;
      attempt = -1;
      continue;
    }
    const std::chrono::microseconds pause = pause_before(attempt);
    if (pause.count() == 0) ::sched_yield();
    const wait_outcome waited =
        waits.wait_reacting(wait_request::for_retry(wait_request::clock::now() + pause));
    if (host_failure failure = transfer_failure(waited); failure != host_failure::none)
      return failure;
  }
}

// Exclusive: an opening that writes several times (a cut, then its bytes;
// an append over an end mark) keeps them together. Each opening writes once
// at its close, so a holder keeps it for a write and a close only.
host_failure posix_files::take_lock(handle_facts& facts, host_handle handle) {
  if (host_failure failure = lock_exclusively(handle, waits_); failure != host_failure::none)
    return failure;
  // Whoever held the lock may have written: from now on the size is asked
  // for again.
  facts.locked = true;
  return host_failure::none;
}

host_failure posix_files::lock(host_handle handle) {
  handle_facts* facts = facts_of(handle);
  if (facts == nullptr || !S_ISREG(facts->type) || facts->locked) return host_failure::none;
  return take_lock(*facts, handle);
}

host_failure posix_files::write_from(host_handle handle, std::uint64_t position) {
  if (handle_facts* facts = facts_of(handle); facts != nullptr && facts->at_end) {
    // Only the appending flag changes; the others stay as open set them.
    if (::fcntl(handle, F_SETFL, O_NONBLOCK) != 0) {
      return failure_of_errno(errno, posix_call::transfer);
    }
    facts->at_end = false;
  }
  return seek(handle, position);
}

void posix_files::note_last_append(const handle_facts& facts) {
  last_append_ = facts.state;
  last_append_spelling_ = facts.spelling;
  last_append_.size += facts.bytes_written;
  last_append_known_ = clock_gettime(CLOCK_REALTIME, &last_append_closed_) == 0;
}

bool posix_files::within_last_append_tick() const {
  timespec tick{};
  return last_append_known_ && coarse_clock(tick) && not_after(tick, last_append_closed_);
}

// The open's own look at the file answers it, so the append after an append
// costs no read of the file's end. The change time, where it was asked for,
// must be the one that append's own writes gave the file: no later than the
// clock at its close.
bool posix_files::as_last_appended(host_handle handle) {
  const handle_facts* facts = facts_of(handle);
  if (!last_append_known_ || facts == nullptr || !facts->at_end) return false;
  const file_state& now = facts->state;
  return now.device == last_append_.device && now.inode == last_append_.inode &&
         now.size == last_append_.size &&
         (!now.changed || not_after(*now.changed, last_append_closed_));
}

}  // namespace tarvik
