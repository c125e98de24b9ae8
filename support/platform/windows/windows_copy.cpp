// The copy that keeps a file's old contents on Windows: written beside the
// target under a hidden name, flushed to the medium, then moved over the
// target, so that the target is never a part of a copy, whatever stops us.
#include <windows.h>

#include <array>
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
  if (separator == std::wstring::npos) return path.size() >= 2 && path[1] == L':' ? path.substr(0, 2) : L"";
  return path.substr(0, separator + 1);
}

// A name of its own in the target's folder, hidden twice over: by the
// attribute, and by the leading dot that Wine shows as hidden.
HANDLE make_temporary(const std::wstring& folder, std::wstring& name) {
  static unsigned tries = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = folder + L".tarvik-copy-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++tries);
    HANDLE made = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (made != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return made;
  }
  return INVALID_HANDLE_VALUE;
}

}  // namespace

host_failure windows_files::keep_copy(std::string_view from, std::string_view to) {
  // A device, a missing file or folder leaves nothing to keep; the open that
  // follows reports the name.
  if (ends_in_reserved_name(from)) return host_failure::none;
  const std::wstring source_path = cp437_to_wide(from);
  WIN32_FILE_ATTRIBUTE_DATA facts;
  if (!GetFileAttributesExW(source_path.c_str(), GetFileExInfoStandard, &facts)) {
    const DWORD error = GetLastError();
    const host_failure failure = failure_of_win32(error, win32_call::open);
    return failure == host_failure::not_found || failure == host_failure::path_not_found ? host_failure::none
                                                                                       : failure;
  }
  if ((facts.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) ||
      (facts.nFileSizeHigh == 0 && facts.nFileSizeLow == 0)) {
    return host_failure::none;
  }
  if (ends_in_reserved_name(to)) return host_failure::no_such_unit;
  const std::wstring target_path = cp437_to_wide(to);

  handle_closer source{CreateFileW(source_path.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
  if (source.handle == INVALID_HANDLE_VALUE) return failure_of_win32(GetLastError(), win32_call::open);
  if (GetFileType(source.handle) != FILE_TYPE_DISK) return host_failure::none;
  std::wstring temporary;
  handle_closer target{make_temporary(folder_of(target_path), temporary)};
  if (target.handle == INVALID_HANDLE_VALUE) return failure_of_win32(GetLastError(), win32_call::create);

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
  if (failure == host_failure::none && !SetFileAttributesW(temporary.c_str(), FILE_ATTRIBUTE_ARCHIVE)) {
    failure = failure_of_win32(GetLastError(), win32_call::transfer);
  }
  if (failure == host_failure::none &&
      !MoveFileExW(temporary.c_str(), target_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = failure_of_win32(GetLastError(), win32_call::create);
  }
  if (failure != host_failure::none) DeleteFileW(temporary.c_str());
  return failure;
}

}  // namespace tarvik
