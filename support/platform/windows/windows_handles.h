#pragma once
// Small facts about Win32 handles that several files of the Windows layer
// need alike.
#include <windows.h>

namespace tarvik {

// Others may read, write and rename meanwhile, as on Linux: the programs'
// own rule against a file open twice for writing is enough.
inline constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// GetConsoleMode, not _isatty: the C run-time calls NUL a console too.
inline bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The handle of a standard stream by its number (0, 1, 2); null for any other.
inline HANDLE standard_handle(int stream) {
  switch (stream) {
    case 0:
      return GetStdHandle(STD_INPUT_HANDLE);
    case 1:
      return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
      return GetStdHandle(STD_ERROR_HANDLE);
    default:
      return nullptr;
  }
}

}  // namespace tarvik
