// Appending beside other programs on Windows: the lock, writing over an old
// end mark, and knowing a file as the last append left it.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "support/platform/windows/windows_errors.h"
#include "support/platform/windows/windows_files.h"
#include "support/platform/windows/windows_handles.h"

namespace tarvik {
namespace {

// The locked byte: far past any file's end, where no read or write of
// these programs or of others ever comes (LockFileEx may lock past the end).
constexpr DWORD lock_offset_high = 0x7FFFFFFF;
constexpr DWORD lock_offset_low = 0xFFFFFFFE;

// The file's index, through ntdll (the Win32 calls that tell it also ask
// for the volume serial); 0 where the system does not say.
std::uint64_t file_index_of(void* handle) {
  struct status_block {
    union {
      LONG status;
      void* pointer;
    };
    ULONG_PTR information;
  };
  using query_function = LONG(WINAPI*)(HANDLE, status_block*, void*, ULONG, int);
  constexpr int file_internal_information = 6;
  static const auto query = reinterpret_cast<query_function>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
  LARGE_INTEGER index{};
  status_block done{};
  if (query == nullptr || query(handle, &done, &index, sizeof index, file_internal_information) < 0)
    return 0;
  return static_cast<std::uint64_t>(index.QuadPart);
}

}  // namespace

// GetFileInformationByHandle would tell all of it in one call, but it asks
// for the volume serial each time, which costs more than the whole append
// under Wine: the serial is asked once per drive and kept, and the rest
// comes from calls that only look at the file.
bool windows_files::state_of(void* handle, char drive, file_state& state) {
  FILE_BASIC_INFO times;
  FILE_STANDARD_INFO sizes;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &sizes, sizeof sizes))
    return false;
  const std::size_t slot = drive >= 'A' && drive <= 'Z' ? drive - 'A' : volumes_.size() - 1;
  std::optional<std::uint32_t>& volume = volumes_[slot];
  if (!volume || slot == volumes_.size() - 1) {
    DWORD serial = 0;
    // A file system that tells no serial: its files differ by index alone.
    if (!GetVolumeInformationByHandleW(handle, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0))
      serial = 0;
    volume = serial;
  }
  state.volume = *volume;
  state.index = file_index_of(handle);
  state.size = static_cast<std::uint64_t>(sizes.EndOfFile.QuadPart);
  state.written_at = static_cast<std::uint64_t>(times.LastWriteTime.QuadPart);
  return true;
}

// Exclusive: an opening that writes several times keeps its bytes
// together. Each opening writes once at its close, so a holder keeps it for
// a write and a close only. Never blocks outside the waiter: the break key
// and an end act while another program holds it, as at a prompt.
host_failure windows_files::take_lock(open_file& file) {
  HANDLE holder = file.lock_holder ? file.lock_holder : file.handle;
  for (int attempt = 0;; ++attempt) {
    OVERLAPPED where{};
    where.Offset = lock_offset_low;
    where.OffsetHigh = lock_offset_high;
    if (LockFileEx(holder, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where))
      break;
    const DWORD error = GetLastError();
    // No locks on this file system (some network ones): go on without, as
    // every program there must; each opening still writes in one call.
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
        error == ERROR_INVALID_PARAMETER) {
      break;
    }
    if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING &&
        error != ERROR_OPERATION_ABORTED) {
      return failure_of_win32(error, win32_call::transfer);
    }
    // The first tries come at once; then the pauses grow, up to a few looks
    // a second for a lock that a tool holds long.
    constexpr int tries_at_once = 3;
    const auto pause =
        attempt < tries_at_once
            ? std::chrono::milliseconds(0)
            : std::chrono::milliseconds(std::min(50, 1 << std::min(attempt - tries_at_once, 6)));
    if (pause.count() == 0) SwitchToThread();
    const wait_outcome waited =
        waits_.wait_reacting(wait_request::for_retry(wait_request::clock::now() + pause));
    if (host_failure failure = transfer_failure(waited); failure != host_failure::none)
      return failure;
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
  // A file whose index the system does not tell is never known again.
  return now.index != 0 && now.volume == last_append_.volume && now.index == last_append_.index &&
         now.size == last_append_.size && now.written_at <= last_append_closed_;
}

}  // namespace tarvik
