/*
 * Turns a Win32 error code into a host failure through one stateless switch, where the kind of
 * call matters only for a missing file and a full disk.
 */
#include "support/platform/windows/windows_errors.h"

#include <windows.h>

namespace tarvik {

// Pass the code of a call that failed, fetched before another Win32 call can overwrite it: close()
// saves it before closing the lock holder.
host_failure failure_of_win32(std::uint32_t error, win32_call call) {
  switch (error) {
    case ERROR_SUCCESS:
      return host_failure::none;
    // A create makes the file: what is missing is a folder on the way,
    // also one that a dangling link leads into.
    case ERROR_FILE_NOT_FOUND:
      return call == win32_call::create ? host_failure::path_not_found : host_failure::not_found;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return host_failure::path_not_found;
    case ERROR_TOO_MANY_OPEN_FILES:
      return host_failure::too_many_open;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_ACCESS:
      return host_failure::access_denied;
    case ERROR_SHARING_VIOLATION:
      return host_failure::sharing_violation;
    case ERROR_LOCK_VIOLATION:
      return host_failure::lock_violation;
    case ERROR_CANNOT_MAKE:
      return host_failure::directory_full;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      // A create on a full disk fails like ERROR_CANNOT_MAKE; a transfer gets disk_full, which
      // write() also returns when WriteFile succeeds with 0 bytes.
      return call == win32_call::create ? host_failure::directory_full : host_failure::disk_full;
    case ERROR_WRITE_PROTECT:
      return host_failure::write_protected;
    case ERROR_NOT_READY:
      return host_failure::not_ready;
    case ERROR_UNRECOGNIZED_MEDIA:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_BAD_LENGTH:
      return host_failure::bad_media;
    case ERROR_BAD_UNIT:
    case ERROR_INVALID_DRIVE:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return host_failure::no_such_unit;
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
    case ERROR_READ_FAULT:
      return host_failure::device_failure;
    case ERROR_OUT_OF_PAPER:
      return host_failure::out_of_paper;
    case ERROR_WRITE_FAULT:
      return host_failure::write_fault;
    case ERROR_OPERATION_ABORTED:
      return host_failure::interrupted;
    // Codes that are no failure to a caller must be caught before this call, as read() does with
    // ERROR_BROKEN_PIPE and create() with ERROR_FILE_EXISTS; here they would become other.
    default:
      return host_failure::other;
  }
}

}  // namespace tarvik
