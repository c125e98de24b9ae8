#pragma once
// Which run-time error a host failure raises, by what the layer was doing.
// Every file error that a failed host call raises comes from here.
#include "support/errors/error_numbers.h"
#include "support/files/text_files.h"
#include "support/platform/host_files.h"

namespace tarvik {

// What a failed transfer moved bytes to or from: on a device every refusal
// is a device error.
enum class transfer_target { disk_file, device };

// Read or write access refused: the conditions of "access refused".
bool is_refusal(host_failure failure);

// An open with the mode's access failed (not_found of output and append is
// answered by creating the file first; after that it counts as any failure).
run_time_error open_error(host_failure failure, file_mode mode);
// Creating the missing file of an output or append open failed.
run_time_error create_error(host_failure failure, file_mode mode);
// Keeping the old contents of a file before it is emptied failed: no room,
// for the copy or its name, is "Disk full"; the rest as creating a file.
run_time_error backup_error(host_failure failure);
// A read, write, reposition, cut or close of an open file failed.
run_time_error transfer_error(host_failure failure, transfer_target target);
// Raises the error of a failed transfer; a transfer that a signal cut short
// ends the program as that signal does instead, and one the user broke off
// takes the break end.
[[noreturn]] void raise_transfer_error(host_failure failure, transfer_target target);

}  // namespace tarvik
