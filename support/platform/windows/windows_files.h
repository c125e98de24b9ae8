#pragma once
// The host file system on Windows: the real drives, each with its own
// current directory, through CreateFileW and its kin. Files are bytes, always
// (no text mode turns CR LF into LF or stops at Ctrl-Z); names are CP437 on
// the drive side and UTF-16 at the calls. A name that Windows keeps for a
// device (CON, NUL, COM1.TXT, ...) is never opened: it is a unit that does
// not exist, as the name rules' own devices are.
#include <memory>
#include <string>
#include <vector>

#include "support/platform/host_files.h"
#include "support/platform/windows/console_waiter.h"

namespace tarvik {

class windows_files : public host_files {
 public:
  // Transfers on pipes and devices wait in `waits`, which watches for the
  // break key and the ends; without one, in a waiter of its own that knows
  // of no keyboard.
  explicit windows_files(console_waiter* waits = nullptr);
  ~windows_files() override;

  char current_drive() override;
  bool drive_exists(char drive) override;
  std::string current_directory(char drive) override;

  host_failure open(std::string_view path, host_access access, host_handle& handle) override;
  host_failure create(std::string_view path) override;
  host_failure read(host_handle handle, char* bytes, std::size_t count, std::size_t& done) override;
  host_failure write(host_handle handle, const char* bytes, std::size_t count,
                     std::size_t& done) override;
  host_failure seek(host_handle handle, std::uint64_t position) override;
  host_failure size(host_handle handle, std::uint64_t& bytes) override;
  host_failure truncate_here(host_handle handle) override;
  host_failure close(host_handle handle) override;
  // Pipes count as well: they cannot be repositioned or cut either.
  bool is_character_device(host_handle handle) override;

  std::string first_match(std::string_view pattern) override;

 private:
  struct open_file {
    void* handle = nullptr;  // null: a free slot
    bool device = false;
    bool pipe = false;
  };
  open_file* find(host_handle handle);
  // A transfer on a pipe or device may wait, or run on without end: an end
  // or the break key ends it.
  host_failure cut_short(const open_file& file);
  host_failure wait_for_pipe(const open_file& file);

  std::vector<open_file> files_;
  std::unique_ptr<console_waiter> own_waiter_;
  console_waiter& waits_;
};

}  // namespace tarvik
