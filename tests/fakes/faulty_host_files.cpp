/*
 * Puts a layer of forced failures in front of a real host file layer. An operation given a
 * standing failure returns it without reaching that layer, except close, which still ends the real
 * handle first. Open also consults a queue of one-time failures, and write keeps a byte budget
 * that shrinks across calls and handles.
 */
#include "fakes/faulty_host_files.h"

#include <algorithm>

namespace tarvik {

void faulty_host_files::fail_next_open(host_failure failure, std::optional<host_access> access,
                                       int let_pass) {
  next_opens_.push_back({failure, access, let_pass});
}

// The open handles, the list of tried opens and the write count survive, so a test can still check
// them after healing.
void faulty_host_files::heal() {
  next_opens_.clear();
  opens_ = creates_ = copies_ = reads_ = writes_ = host_failure::none;
  seeks_ = sizes_ = truncates_ = closes_ = host_failure::none;
  write_room_.reset();
  past_room_ = host_failure::disk_full;
  devices_ = false;
}

host_failure faulty_host_files::open(std::string_view path, host_access access,
                                     host_handle& handle) {
  opens_tried_.push_back(access);
  // Only the first matching entry counts down or fires; later ones wait until it is erased. With
  // two entries for any access, let_pass 1 then 0, the first open goes on, the second gets the
  // first failure and the third gets the second.
  auto queued =
      std::find_if(next_opens_.begin(), next_opens_.end(),
                   [access](const open_failure& f) { return !f.access || *f.access == access; });
  if (queued != next_opens_.end()) {
    if (queued->let_pass > 0) {
      --queued->let_pass;
    } else {
      // Copied out first, as erase invalidates the iterator.
      host_failure failure = queued->failure;
      next_opens_.erase(queued);
      return failure;
    }
  }
  if (opens_ != host_failure::none) return opens_;
  // A device has no end to append at: its bytes go where it takes them.
  if (devices_ && access == host_access::append) access = host_access::read_write;
  host_failure failure = real_.open(path, access, handle);
  if (failure == host_failure::none) handles_.insert(handle);
  return failure;
}

host_failure faulty_host_files::create(std::string_view path) {
  if (creates_ != host_failure::none) return creates_;
  return real_.create(path);
}

host_failure faulty_host_files::keep_copy(std::string_view from, std::string_view to) {
  if (copies_ != host_failure::none) return copies_;
  return real_.keep_copy(from, to);
}

host_failure faulty_host_files::read(host_handle handle, char* bytes, std::size_t count,
                                     std::size_t& done) {
  done = 0;
  if (reads_ != host_failure::none) return reads_;
  return real_.read(handle, bytes, count, done);
}

host_failure faulty_host_files::write(host_handle handle, const char* bytes, std::size_t count,
                                      std::size_t& done) {
  ++write_calls_;
  done = 0;
  if (writes_ != host_failure::none) return writes_;
  // With room for 10 and a count of 16, 10 bytes are offered; if all are taken, the room drops to
  // 0 and the caller gets past_room_ with done at 10.
  std::size_t offered = write_room_ ? std::min(count, *write_room_) : count;
  host_failure failure = real_.write(handle, bytes, offered, done);
  if (write_room_) *write_room_ -= done;
  // A short write by the real layer is reported this way too, even with no limit set.
  if (failure == host_failure::none && done < count) failure = past_room_;
  return failure;
}

host_failure faulty_host_files::seek(host_handle handle, std::uint64_t position) {
  if (seeks_ != host_failure::none) return seeks_;
  return real_.seek(handle, position);
}

host_failure faulty_host_files::size(host_handle handle, std::uint64_t& bytes) {
  if (sizes_ != host_failure::none) return sizes_;
  return real_.size(handle, bytes);
}

host_failure faulty_host_files::truncate_here(host_handle handle) {
  if (truncates_ != host_failure::none) return truncates_;
  return real_.truncate_here(handle);
}

// The handle is given back even when the close is reported as failed, as a
// host does: a failed close still ends the handle.
host_failure faulty_host_files::close(host_handle handle) {
  handles_.erase(handle);
  host_failure failure = real_.close(handle);
  // The forced failure hides whatever the real close returned.
  return closes_ != host_failure::none ? closes_ : failure;
}

bool faulty_host_files::is_character_device(host_handle handle) {
  return devices_ || real_.is_character_device(handle);
}

}  // namespace tarvik
