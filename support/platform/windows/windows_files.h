#pragma once
// The host file system on Windows: the real drives, each with its own
// current directory, through CreateFileW and its kin. Files are bytes, always
// (no text mode turns CR LF into LF or stops at Ctrl-Z); names are CP437 on
// the drive side and UTF-16 at the calls, except for the current directory,
// which is used as it is whatever its names hold. A name that Windows keeps for a
// device (CON, NUL, COM1.TXT, ...) is never opened: the name rules refuse it
// where it is typed, as a unit that does not exist, and no path that ends in
// one reaches the system. A folder of the current directory that bears such
// a name is just a folder.
#include <array>
#include <memory>
#include <optional>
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
  bool reserves_name(std::string_view component) override;

  host_failure open(std::string_view path, host_access access, host_handle& handle) override;
  host_failure create(std::string_view path) override;
  // Copied to a hidden file beside `to`, flushed, then moved over `to`.
  host_failure keep_copy(std::string_view from, std::string_view to) override;
  void remove_left_copy(std::string_view to) override;
  host_failure read(host_handle handle, char* bytes, std::size_t count, std::size_t& done) override;
  host_failure write(host_handle handle, const char* bytes, std::size_t count,
                     std::size_t& done) override;
  host_failure seek(host_handle handle, std::uint64_t position) override;
  host_failure size(host_handle handle, std::uint64_t& bytes) override;
  host_failure truncate_here(host_handle handle) override;
  host_failure close(host_handle handle) override;
  // Pipes count as well: they cannot be repositioned or cut either.
  bool is_character_device(host_handle handle) override;
  // LockFileEx on one byte far past any end: Windows locks are mandatory
  // for the bytes they cover, so a lock on the data would make another
  // program's read or write of it fail instead of wait. Every opening of
  // these programs that writes asks for the same byte, so it works as an
  // advisory lock of the whole file.
  host_failure lock(host_handle handle) override;
  host_failure write_from(host_handle handle, std::uint64_t position) override;
  bool as_last_appended(host_handle handle) override;

  std::string first_match(std::string_view pattern) override;

 private:
  // A drive path as the Win32 calls take it, in UTF-16: its leading
  // components that are the drive's current directory as current_directory
  // told it are that folder's real names, which may hold characters with no
  // CP437 code; the rest is CP437.
  std::wstring host_path(std::string_view path) const;
  // Each drive's current directory as current_directory last told it
  // ("?" for a character with no CP437 code), and as Windows names it.
  struct current_folder {
    std::string shown;
    std::wstring real;
  };
  std::array<current_folder, 26> folders_{};

  // Which file and how it stood: volume serial and file index, size, last
  // write time.
  struct file_state {
    std::uint32_t volume = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    std::uint64_t written_at = 0;  // FILETIME ticks
  };
  struct open_file {
    void* handle = nullptr;  // null: a free slot
    bool device = false;
    bool pipe = false;
    // Writing handles of disk files take the lock at their first cut or
    // write and keep it to their close.
    bool locks_to_write = false;
    bool locked = false;
    // Append handles only: opened with FILE_APPEND_DATA alone, so that
    // every write goes to the end in one piece.
    bool at_end = false;
    std::uint64_t bytes_written = 0;
    file_state state{};
    // After write_from: the append handle, which holds the lock, while
    // `handle` is a second one that may write anywhere.
    void* lock_holder = nullptr;
  };
  open_file* find(host_handle handle);
  // The state of an open file on `drive` (its letter, as the path named it).
  bool state_of(void* handle, char drive, file_state& state);
  // Each drive's volume serial, asked once; the last slot, for a path with
  // no drive letter, is asked every time.
  std::array<std::optional<std::uint32_t>, 27> volumes_{};
  host_failure take_lock(open_file& file);
  // The file as the last append handle at its end left it, and the clock
  // when that handle was closed: a later change has a later write time.
  file_state last_append_{};
  std::uint64_t last_append_closed_ = 0;
  bool last_append_known_ = false;
  // A transfer on a pipe or device may wait, or run on without end: an end
  // or the break key ends it.
  host_failure cut_short(const open_file& file);
  host_failure wait_for_pipe(const open_file& file);

  std::vector<open_file> files_;
  std::unique_ptr<console_waiter> own_waiter_;
  console_waiter& waits_;
};

}  // namespace tarvik
