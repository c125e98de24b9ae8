#pragma once
// The one translation of errno into the host failures of the text files.
#include "support/platform/host_files.h"

namespace tarvik {

enum class posix_call { open, create, transfer };

// `call` tells what failed: no room on a create is a full directory.
host_failure failure_of_errno(int error, posix_call call);

}  // namespace tarvik
