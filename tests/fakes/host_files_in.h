#pragma once
// The host's own file layer for a test folder. On Linux, drive C: is the
// folder. On Windows the drives are the real ones: the folder becomes the
// current directory of its drive, so names without a drive or root are in it.
#include <filesystem>
#include <memory>

#include "support/platform/host_files.h"
#ifdef _WIN32
#include "support/platform/windows/windows_files.h"
#else
#include "support/platform/posix/posix_files.h"
#endif

namespace tarvik::testing {

inline std::unique_ptr<host_files> host_files_in(const std::filesystem::path& folder) {
#ifdef _WIN32
  std::filesystem::current_path(folder);
  return std::make_unique<windows_files>();
#else
  return std::make_unique<posix_files>(folder.string());
#endif
}

}  // namespace tarvik::testing
