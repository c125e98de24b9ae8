#include "support/files/open_failures.h"

#include <csignal>

#include "support/errors/run_time_error.h"

namespace tarvik {
namespace {

constexpr int device_timeout = 24;
constexpr int device_fault = 25;
constexpr int out_of_paper = 27;
constexpr int file_not_found = 53;
constexpr int device_io_error = 57;
constexpr int disk_full = 61;
constexpr int too_many_files = 67;
constexpr int device_unavailable = 68;
constexpr int permission_denied = 70;
constexpr int disk_not_ready = 71;
constexpr int disk_media_error = 72;
constexpr int path_file_access_error = 75;
constexpr int path_not_found = 76;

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
int device_level_error(host_failure failure, bool on_device) {
  switch (failure) {
    case host_failure::device_not_ready:
      return device_timeout;
    case host_failure::out_of_paper:
      return out_of_paper;
    case host_failure::write_fault:
      return device_fault;
    default:
      break;
  }
  if (on_device) return failure == host_failure::not_ready ? device_timeout : device_io_error;
  switch (failure) {
    case host_failure::sharing_violation:
    case host_failure::lock_violation:
    case host_failure::write_protected:
      return permission_denied;
    case host_failure::not_ready:
      return disk_not_ready;
    case host_failure::bad_media:
      return disk_media_error;
    case host_failure::no_such_unit:
      return device_unavailable;
    default:
      return device_io_error;
  }
}

int access_refused_error(host_failure failure) {
  return failure == host_failure::sharing_violation || failure == host_failure::lock_violation
             ? permission_denied
             : path_file_access_error;
}

int any_other_failure(file_mode mode) {
  switch (mode) {
    case file_mode::input:
      return file_not_found;
    case file_mode::output:
      return too_many_files;
    case file_mode::append:
      break;
  }
  return path_file_access_error;
}

}  // namespace

bool is_refusal(host_failure failure) {
  return failure == host_failure::access_denied || failure == host_failure::sharing_violation ||
         failure == host_failure::lock_violation;
}

int open_error(host_failure failure, file_mode mode) {
  if (failure == host_failure::path_not_found) return path_not_found;
  if (failure == host_failure::too_many_open) return too_many_files;
  if (is_refusal(failure)) return access_refused_error(failure);
  if (is_device_level(failure)) return device_level_error(failure, false);
  return any_other_failure(mode);
}

int create_error(host_failure failure, file_mode mode) {
  switch (failure) {
    case host_failure::directory_full:
    case host_failure::too_many_open:
      return too_many_files;
    case host_failure::path_not_found:
      return path_not_found;
    default:
      break;
  }
  if (is_refusal(failure)) return access_refused_error(failure);
  if (is_device_level(failure)) return device_level_error(failure, false);
  return any_other_failure(mode);
}

int backup_error(host_failure failure) {
  if (failure == host_failure::disk_full || failure == host_failure::directory_full) return disk_full;
  return create_error(failure, file_mode::append);
}

[[noreturn]] void raise_transfer_error(host_failure failure, bool on_device) {
  if (failure == host_failure::interrupted) {
    const int signal_number = the_host_files().interrupting_signal();
    if (signal_number == SIGINT) break_end();  // the user broke off a transfer that would not end
    signal_end(signal_number);
  }
  raise_error(transfer_error(failure, on_device));
}

int transfer_error(host_failure failure, bool on_device) {
  if (failure == host_failure::disk_full) return on_device ? device_io_error : disk_full;
  if (is_device_level(failure)) return device_level_error(failure, on_device);
  if (on_device) return device_io_error;
  return access_refused_error(failure);
}

}  // namespace tarvik
