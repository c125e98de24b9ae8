// Appending beside other programs on Windows: the lock, writing over an old
// end mark, and knowing a file as the last append left it.
#include <windows.h>

#include "support/platform/windows/windows_errors.h"
#include "support/platform/windows/windows_files.h"
#include "support/platform/windows/windows_handles.h"

namespace tarvik {
namespace {

// The locked byte: far past any file's end, where no read or write of
// these programs or of others ever comes (LockFileEx may lock past the end).
constexpr DWORD lock_offset_high = 0x7FFFFFFF;
constexpr DWORD lock_offset_low = 0xFFFFFFFE;

std::uint64_t ticks_of(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

bool windows_files::state_of(void* handle, file_state& state) {
  BY_HANDLE_FILE_INFORMATION facts;
  if (!GetFileInformationByHandle(handle, &facts)) return false;
  state.volume = facts.dwVolumeSerialNumber;
  state.index = (static_cast<std::uint64_t>(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow;
  state.size = (static_cast<std::uint64_t>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
  state.written_at = ticks_of(facts.ftLastWriteTime);
  return true;
}

// Exclusive and waiting: an opening that writes several times keeps its
// bytes together. It is mostly held only while writing and closing, so a
// wait is short; an end that comes meanwhile (the control handler cancels
// the main thread's blocking calls) ends the wait.
host_failure windows_files::take_lock(open_file& file) {
  HANDLE holder = file.lock_holder ? file.lock_holder : file.handle;
  for (;;) {
    if (waits_.ending_signal() != 0) return host_failure::interrupted;
    OVERLAPPED where{};
    where.Offset = lock_offset_low;
    where.OffsetHigh = lock_offset_high;
    if (LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where)) break;
    const DWORD error = GetLastError();
    if (error == ERROR_OPERATION_ABORTED) continue;  // an end, or a cancel meant for another call
    // No locks on this file system (some network ones): go on without, as
    // every program there must.
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_PARAMETER) {
      break;
    }
    return failure_of_win32(error, win32_call::transfer);
  }
  file.locked = true;
  return host_failure::none;
}

host_failure windows_files::lock(host_handle handle) {
  open_file* file = find(handle);
  if (!file || file->device || file->locked) return host_failure::none;
  return take_lock(*file);
}

// An append handle cannot write anywhere but at the end: a second handle of
// the same file writes from `position`, and the append handle stays open
// beside it for the lock.
host_failure windows_files::write_from(host_handle handle, std::uint64_t position) {
  open_file* file = find(handle);
  if (!file) return host_failure::other;
  if (file->at_end) {
    HANDLE anywhere = ReOpenFile(file->handle, GENERIC_READ | GENERIC_WRITE, share_all, 0);
    if (anywhere == INVALID_HANDLE_VALUE) return failure_of_win32(GetLastError(), win32_call::open);
    file->lock_holder = file->handle;
    file->handle = anywhere;
    file->at_end = false;
  }
  return seek(handle, position);
}

// The open's own look at the file answers it, so the append after an append
// costs no read of the file's end. The write time must be one that append's
// own writes gave the file: no later than the clock at its close.
bool windows_files::as_last_appended(host_handle handle) {
  const open_file* file = find(handle);
  if (!last_append_known_ || !file || !file->at_end) return false;
  const file_state& now = file->state;
  return now.volume == last_append_.volume && now.index == last_append_.index &&
         now.size == last_append_.size && now.written_at <= last_append_closed_;
}

}  // namespace tarvik
