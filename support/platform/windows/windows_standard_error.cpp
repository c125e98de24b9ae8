// The standard error on Windows (support/platform/standard_error.h).
// Whether it is the standard output's file is asked of the handles, by the
// file id (GetFileInformationByHandleEx, FileIdInfo: volume serial and
// 128-bit file id) wherever the system gives one: disk files, and pipes and
// devices too where it can (Wine gives it for all three). Where it gives
// none:
// - disk files: the volume serial number and file index of
//   GetFileInformationByHandle;
// - pipes: the pipe's name (both ends of an anonymous pipe share it, two
//   pipes never do); a pipe that answers nothing counts as apart, so the
//   line is rather written once too often than lost;
// - character devices that are not the console (NUL for both, the usual
//   case): the same device. A console is never the output here: an error
//   end with the output on the console writes no line.
#include "support/platform/standard_error.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "support/platform/windows/windows_handles.h"

namespace tarvik {
namespace {

bool same_disk_file(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION first;
  BY_HANDLE_FILE_INFORMATION second;
  if (!GetFileInformationByHandle(a, &first) || !GetFileInformationByHandle(b, &second))
    return false;
  return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
         first.nFileIndexHigh == second.nFileIndexHigh &&
         first.nFileIndexLow == second.nFileIndexLow;
}

// Whether two handles are one file, or that the system cannot tell.
enum class answer { same, apart, unknown };

answer same_file_id(HANDLE a, HANDLE b) {
  FILE_ID_INFO first;
  FILE_ID_INFO second;
  if (!GetFileInformationByHandleEx(a, FileIdInfo, &first, sizeof first) ||
      !GetFileInformationByHandleEx(b, FileIdInfo, &second, sizeof second)) {
    return answer::unknown;
  }
  const bool same = first.VolumeSerialNumber == second.VolumeSerialNumber &&
                    std::memcmp(&first.FileId, &second.FileId, sizeof first.FileId) == 0;
  return same ? answer::same : answer::apart;
}

answer same_pipe(HANDLE a, HANDLE b) {
  if (same_disk_file(a, b)) return answer::same;
  // The name: a FILE_NAME_INFO with room for a pipe's name.
  alignas(FILE_NAME_INFO) char first_name[sizeof(FILE_NAME_INFO) + 512 * sizeof(wchar_t)];
  alignas(FILE_NAME_INFO) char second_name[sizeof(FILE_NAME_INFO) + 512 * sizeof(wchar_t)];
  if (GetFileInformationByHandleEx(a, FileNameInfo, first_name, sizeof first_name) &&
      GetFileInformationByHandleEx(b, FileNameInfo, second_name, sizeof second_name)) {
    const auto* one = reinterpret_cast<const FILE_NAME_INFO*>(first_name);
    const auto* other = reinterpret_cast<const FILE_NAME_INFO*>(second_name);
    if (one->FileNameLength == 0) return answer::unknown;
    const bool same = one->FileNameLength == other->FileNameLength &&
                      std::memcmp(one->FileName, other->FileName, one->FileNameLength) == 0;
    return same ? answer::same : answer::apart;
  }
  return answer::unknown;
}

}  // namespace

bool standard_error_apart_from_output() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return false;  // nowhere to write
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return true;
  if (error == output) return false;
  const DWORD type = GetFileType(error);
  if (type != GetFileType(output)) return true;
  if (type == FILE_TYPE_CHAR && (is_console(error) || is_console(output))) {
    return is_console(error) != is_console(output);
  }
  if (const answer by_id = same_file_id(error, output); by_id != answer::unknown) {
    return by_id == answer::apart;
  }
  switch (type) {
    case FILE_TYPE_DISK:
      return !same_disk_file(error, output);
    case FILE_TYPE_PIPE:
      return same_pipe(error, output) != answer::same;
    case FILE_TYPE_CHAR:
      return false;
    default:
      return true;
  }
}

void write_standard_error_line(std::string_view line) {
  const std::string whole = std::string(line) + "\n";
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
  std::size_t written = 0;
  while (written < whole.size()) {
    DWORD put = 0;
    if (!WriteFile(error, whole.data() + written, static_cast<DWORD>(whole.size() - written), &put,
                   nullptr) ||
        put == 0) {
      return;
    }
    written += put;
  }
}

}  // namespace tarvik
