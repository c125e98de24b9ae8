#pragma once
// A host file system in memory, so that no test or fuzz input touches the
// disk. The drives of `drives` exist (C: and D: unless a test says other);
// files are found by their exact full path. Reads
// hand out at most `largest_read` bytes at a time, as a pipe or a slow device
// would, so that the callers' refills meet short reads. Calls that a caller
// should never make (an unknown handle, a read on a handle opened for
// writing) are counted as misuse instead of being served.
#include <cstddef>
#include <map>
#include <string>

#include "support/platform/host_files.h"

namespace tarvik::testing {

class memory_host_files : public host_files {
 public:
  static constexpr std::size_t any_size = static_cast<std::size_t>(-1);

  std::map<std::string, std::string, std::less<>> files;  // full path to contents
  std::string drives = "CD";
  std::string directory_of_c;  // the current directories, without the root
  std::string directory_of_d;
  std::size_t largest_read = any_size;
  bool devices = false;  // every file counts as a character device

  std::size_t open_handles() const { return handles_.size(); }
  int misuse() const { return misuse_; }

  char current_drive() override { return 'C'; }
  bool drive_exists(char drive) override { return drives.find(drive) != std::string::npos; }
  std::string current_directory(char drive) override {
    if (drive == 'C') return directory_of_c;
    return drive == 'D' ? directory_of_d : std::string();
  }

  host_failure open(std::string_view path, host_access access, host_handle& handle) override;
  host_failure create(std::string_view path) override;
  host_failure keep_copy(std::string_view from, std::string_view to) override;
  host_failure read(host_handle handle, char* bytes, std::size_t count, std::size_t& done) override;
  host_failure write(host_handle handle, const char* bytes, std::size_t count,
                     std::size_t& done) override;
  host_failure seek(host_handle handle, std::uint64_t position) override;
  host_failure size(host_handle handle, std::uint64_t& bytes) override;
  host_failure truncate_here(host_handle handle) override;
  host_failure close(host_handle handle) override;
  bool is_character_device(host_handle handle) override;
  std::string first_match(std::string_view) override { return {}; }

 private:
  struct open_file {
    std::string path;
    host_access access;
    std::size_t position = 0;
  };
  open_file* find(host_handle handle);

  std::map<host_handle, open_file> handles_;
  host_handle next_handle_ = 3;
  int misuse_ = 0;
};

}  // namespace tarvik::testing
