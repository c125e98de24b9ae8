#pragma once
// Which run-time error a host failure raises, by what the layer was doing.
// Every file error number of the layer comes from here.
#include "support/files/text_files.h"
#include "support/platform/host_files.h"

namespace tarvik {

// Read or write access refused: the conditions of "access refused".
bool is_refusal(host_failure failure);

// An open with the mode's access failed (not_found of output and append is
// answered by creating the file first; after that it counts as any failure).
int open_error(host_failure failure, file_mode mode);
// Creating the missing file of an output or append open failed.
int create_error(host_failure failure, file_mode mode);
// Keeping the old contents of a file before it is emptied failed: no room,
// for the copy or its name, is "Disk full"; the rest as creating a file.
int backup_error(host_failure failure);
// An append open whose read and write access was refused succeeded with
// write access alone: append needs to read.
inline constexpr int append_cannot_read = 75;
// A read, write, reposition, cut or close of an open file failed. On a
// device every refusal is a device error.
int transfer_error(host_failure failure, bool on_device);
// Raises the error of a failed transfer; a transfer that a SIGTERM or SIGHUP
// cut short ends the program as that signal does instead.
[[noreturn]] void raise_transfer_error(host_failure failure, bool on_device);

}  // namespace tarvik
