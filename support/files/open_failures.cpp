/*
 * Maps a failed host call to a run-time error number according to the operation that failed: open,
 * create, backup or transfer. Opening and creating settle their special cases first, then
 * refusals, then device-level conditions, and leave the rest to the file mode; a backup goes
 * through the create rules. A transfer has no mode and depends instead on whether the bytes moved
 * to a disk file or a device. The mappings only return a number and keep no state;
 * raise_transfer_error alone raises or ends the program.
 */
#include "support/files/open_failures.h"

#include "support/console/console.h"
#include "support/errors/run_time_error.h"
#include "support/platform/waiter.h"

namespace tarvik {
namespace {

// Callers ask this before device_level_error, whose final default would turn any unlisted failure
// into a device I/O error.
bool is_device_level(host_failure failure) {
  switch (failure) {
    case host_failure::write_protected:
    case host_failure::not_ready:
    case host_failure::bad_media:
    case host_failure::no_such_unit:
    case host_failure::device_failure:
    case host_failure::device_not_ready:
    case host_failure::out_of_paper:
    case host_failure::write_fault:
      return true;
    default:
      return false;
  }
}

// The three printer-like conditions only arise on character devices, so
// they keep their numbers even where the layer cannot tell a device yet.
run_time_error device_level_error(host_failure failure, transfer_target target) {
  switch (failure) {
    case host_failure::device_not_ready:
      return run_time_error::device_timeout;
    case host_failure::out_of_paper:
      return run_time_error::out_of_paper;
    case host_failure::write_fault:
      return run_time_error::device_fault;
    default:
      break;
  }
  // On a device the disk distinctions below don't apply: bad_media, for example, gives
  // device_io_error here but disk_media_error on a disk file.
  if (target == transfer_target::device) {
    return failure == host_failure::not_ready ? run_time_error::device_timeout
                                              : run_time_error::device_io_error;
  }
  switch (failure) {
    case host_failure::sharing_violation:
    case host_failure::lock_violation:
    case host_failure::write_protected:
      return run_time_error::permission_denied;
    case host_failure::not_ready:
      return run_time_error::disk_not_ready;
    case host_failure::bad_media:
      return run_time_error::disk_media_error;
    case host_failure::no_such_unit:
      return run_time_error::device_unavailable;
    default:
      return run_time_error::device_io_error;
  }
}

// Also the last resort of transfer_error, so a failure that is no refusal at all comes out as
// path_file_access_error too.
run_time_error access_refused_error(host_failure failure) {
  return failure == host_failure::sharing_violation || failure == host_failure::lock_violation
             ? run_time_error::permission_denied
             : run_time_error::path_file_access_error;
}

// Reached once no specific test matched, so the mode alone decides: a not_found gives
// file_not_found for input, but too_many_files for output.
run_time_error any_other_failure(file_mode mode) {
  switch (mode) {
    case file_mode::input:
      return run_time_error::file_not_found;
    case file_mode::output:
      return run_time_error::too_many_files;
    case file_mode::append:
      break;
  }
  return run_time_error::path_file_access_error;
}

}  // namespace

// write_protected is not counted here; it reaches permission_denied through the device-level
// mapping instead.
bool is_refusal(host_failure failure) {
  return failure == host_failure::access_denied || failure == host_failure::sharing_violation ||
         failure == host_failure::lock_violation;
}

run_time_error open_error(host_failure failure, file_mode mode) {
  if (failure == host_failure::path_not_found) return run_time_error::path_not_found;
  if (failure == host_failure::too_many_open) return run_time_error::too_many_files;
  if (is_refusal(failure)) return access_refused_error(failure);
  if (is_device_level(failure)) return device_level_error(failure, transfer_target::disk_file);
  return any_other_failure(mode);
}

// Unlike open_error, directory_full has its own case here; there it would fall through to the
// mode's answer.
run_time_error create_error(host_failure failure, file_mode mode) {
  switch (failure) {
    case host_failure::directory_full:
    case host_failure::too_many_open:
      return run_time_error::too_many_files;
    case host_failure::path_not_found:
      return run_time_error::path_not_found;
    default:
      break;
  }
  if (is_refusal(failure)) return access_refused_error(failure);
  if (is_device_level(failure)) return device_level_error(failure, transfer_target::disk_file);
  return any_other_failure(mode);
}

run_time_error backup_error(host_failure failure) {
  // Must come before create_error, which would report directory_full as too_many_files.
  if (failure == host_failure::disk_full || failure == host_failure::directory_full)
    return run_time_error::disk_full;
  // Append makes path_file_access_error the answer for whatever no other rule covers.
  return create_error(failure, file_mode::append);
}

[[noreturn]] void raise_transfer_error(host_failure failure, transfer_target target) {
  // Both endings are tested first because transfer_error has no case for them and would give them
  // an ordinary error number.
  if (failure == host_failure::broken_off) break_end();
  if (failure == host_failure::interrupted) end_on_signal(the_waiter().ending_signal());
  raise_error(transfer_error(failure, target));
}

run_time_error transfer_error(host_failure failure, transfer_target target) {
  const bool on_device = target == transfer_target::device;
  // flush_channel reports a short write as disk_full, so a device that takes fewer bytes than
  // offered ends up as device_io_error.
  if (failure == host_failure::disk_full)
    return on_device ? run_time_error::device_io_error : run_time_error::disk_full;
  if (is_device_level(failure)) return device_level_error(failure, target);
  if (on_device) return run_time_error::device_io_error;
  return access_refused_error(failure);
}

}  // namespace tarvik
