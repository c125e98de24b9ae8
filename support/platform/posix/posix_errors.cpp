#include "support/platform/posix/posix_errors.h"

#include <cerrno>

namespace tarvik {

host_failure failure_of_errno(int error, posix_call call) {
  switch (error) {
    case 0:
      return host_failure::none;
    // A create makes the file: what is missing is a folder on the way,
    // also one that a dangling link leads into.
    case ENOENT:
      return call == posix_call::create ? host_failure::path_not_found : host_failure::not_found;
    case ENOTDIR:
      return host_failure::path_not_found;
    case EMFILE:
    case ENFILE:
      return host_failure::too_many_open;
    case EACCES:
    case EPERM:
    case EISDIR:
      return host_failure::access_denied;
    case ETXTBSY:
      return host_failure::sharing_violation;
    // A descriptor is only non-blocking while it is opened, so this is a
    // mandatory lock refusing the transfer.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return host_failure::lock_violation;
    case ENOSPC:
    case EDQUOT:
      return call == posix_call::create ? host_failure::directory_full : host_failure::disk_full;
    case EFBIG:
      return host_failure::disk_full;
    case EROFS:
      return host_failure::write_protected;
    case ENOMEDIUM:
      return host_failure::not_ready;
    case EMEDIUMTYPE:
      return host_failure::bad_media;
    case ENXIO:
    case ENODEV:
      return host_failure::no_such_unit;
    case EIO:
      return host_failure::device_failure;
    default:
      return host_failure::other;
  }
}

}  // namespace tarvik
