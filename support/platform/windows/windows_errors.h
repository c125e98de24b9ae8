#pragma once
// The one place where Win32 error codes become the host failures.
#include <cstdint>

#include "support/platform/host_files.h"

namespace tarvik {

enum class win32_call : std::uint8_t { open, create, transfer };

// `error` is a GetLastError() value.
host_failure failure_of_win32(std::uint32_t error, win32_call call);

}  // namespace tarvik
