// The copy that keeps a file's old contents on Windows: written beside the
// target under a hidden name, flushed to the medium, then moved over the
// target, so that the target is never a part of a copy, whatever stops us.
#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <utility>
#include <string>

#include "support/platform/windows/reserved_names.h"
#include "support/platform/windows/wide_names.h"
#include "support/platform/windows/windows_errors.h"
#include "support/platform/windows/windows_files.h"
#include "support/platform/windows/windows_handles.h"

namespace tarvik {
namespace {

struct handle_closer {
  HANDLE handle;
  ~handle_closer() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

std::wstring folder_of(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  if (separator == std::wstring::npos)
    return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L"";
  return path.substr(0, separator + 1);
}

// The BAK's own hidden name (hidden twice over: by the attribute, and by
// the leading dot that Wine shows as hidden), opened for this run alone: a
// run killed while copying leaves at most one, which the next run on that
// name takes over (CREATE_ALWAYS empties it) or removes; while a run
// copies, no other opens it.
std::wstring temporary_for(const std::wstring& target_path) {
  const std::wstring folder = folder_of(target_path);
  return folder + L".tarvik-copy-" + target_path.substr(folder.size());
}

// The file a name leads to (its links followed, or not), by volume and index.
bool identity_of(const std::wstring& path, DWORD flags, std::pair<DWORD, std::uint64_t>& identity) {
  handle_closer file{CreateFileW(path.c_str(), 0, share_all, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr)};
  BY_HANDLE_FILE_INFORMATION facts;
  if (file.handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file.handle, &facts))
    return false;
  identity = {facts.dwVolumeSerialNumber,
              (static_cast<std::uint64_t>(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow};
  return true;
}

}  // namespace

// A copy in progress holds its file without sharing: the delete fails then.
void windows_files::remove_left_copy(std::string_view to) {
  if (!ends_in_reserved_name(to)) DeleteFileW(temporary_for(host_path(to)).c_str());
}

host_failure windows_files::keep_copy(std::string_view from, std::string_view to) {
  // A device, a missing file or folder leaves nothing to keep; the open that
  // follows reports the name.
  if (ends_in_reserved_name(from)) return host_failure::none;
  if (ends_in_reserved_name(to)) return host_failure::no_such_unit;
  const std::wstring source_path = host_path(from);
  const std::wstring target_path = host_path(to);
  std::wstring temporary = temporary_for(target_path);
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (!GetFileAttributesExW(source_path.c_str(), GetFileExInfoStandard, &facts)) {
    const DWORD error = GetLastError();
    const host_failure failure = failure_of_win32(error, win32_call::open);
    if (failure == host_failure::not_found) DeleteFileW(temporary.c_str());  // a killed run's copy
    return failure == host_failure::not_found || failure == host_failure::path_not_found
               ? host_failure::none
               : failure;
  }
  if ((facts.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) ||
      (facts.nFileSizeHigh == 0 && facts.nFileSizeLow == 0)) {
    DeleteFileW(temporary.c_str());
    return host_failure::none;
  }
  // The copy would replace the very file that the output leads to, which is
  // then emptied: nothing is touched.
  std::pair<DWORD, std::uint64_t> output{}, backup{};
  if (identity_of(source_path, 0, output) &&
      identity_of(target_path, FILE_FLAG_OPEN_REPARSE_POINT, backup) && output == backup) {
    return host_failure::access_denied;
  }

  handle_closer source{CreateFileW(source_path.c_str(), GENERIC_READ, share_all, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  if (source.handle == INVALID_HANDLE_VALUE)
    return failure_of_win32(GetLastError(), win32_call::open);
  if (GetFileType(source.handle) != FILE_TYPE_DISK) return host_failure::none;
  handle_closer target{INVALID_HANDLE_VALUE};
  for (;;) {
    target.handle = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (target.handle != INVALID_HANDLE_VALUE) break;
    if (GetLastError() != ERROR_SHARING_VIOLATION)
      return failure_of_win32(GetLastError(), win32_call::create);
    // Another run copies to the same BAK: its copy is done soon.
    constexpr auto pause = std::chrono::milliseconds(10);
    const wait_outcome waited =
        waits_.wait_reacting(wait_request::for_retry(wait_request::clock::now() + pause));
    if (host_failure failure = transfer_failure(waited); failure != host_failure::none)
      return failure;
  }

  host_failure failure = host_failure::none;
  std::array<char, 64 * 1024> chunk{};
  for (;;) {
    // A copy of a large file must not outlast an end.
    if (waits_.ending_signal() != 0) {
      failure = host_failure::interrupted;
      break;
    }
    DWORD got = 0;
    if (!ReadFile(source.handle, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr)) {
      failure = failure_of_win32(GetLastError(), win32_call::transfer);
      break;
    }
    if (got == 0) break;
    DWORD put = 0;
    if (!WriteFile(target.handle, chunk.data(), got, &put, nullptr)) {
      failure = failure_of_win32(GetLastError(), win32_call::transfer);
      break;
    }
    if (put != got) {
      failure = host_failure::disk_full;
      break;
    }
  }
  if (failure == host_failure::none && !FlushFileBuffers(target.handle)) {
    failure = failure_of_win32(GetLastError(), win32_call::transfer);
  }
  CloseHandle(target.handle);
  target.handle = INVALID_HANDLE_VALUE;
  // The copy is an ordinary visible file under its real name.
  if (failure == host_failure::none &&
      !SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_ARCHIVE)) {
    failure = failure_of_win32(GetLastError(), win32_call::transfer);
  }
  if (failure == host_failure::none &&
      !MoveFileExW(temporary.c_str(), target_path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = failure_of_win32(GetLastError(), win32_call::create);
  }
  if (failure != host_failure::none) DeleteFileW(temporary.c_str());
  return failure;
}

}  // namespace tarvik
