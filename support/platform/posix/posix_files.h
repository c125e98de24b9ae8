#pragma once
// The host file system on Linux. Drive C: is a folder of the host (the one
// the program started in); it is the current drive, its current directory is
// its root, and no other drive exists. Each component of a drive path is
// found case-insensitively (an exact match first); a created file gets the
// name as the path spells it. Names are CP437 on the drive side and UTF-8 on
// the host; file contents are bytes and never converted.
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

#include "support/platform/host_files.h"
#include "support/platform/waiter.h"

namespace tarvik {

// Takes the exclusive lock of an open file: flock(), or where the file
// system refuses it a lock of the whole file by fcntl(), or where that is
// refused too none. While another program holds it, the wait is in `waits`,
// which a signal or the break key ends.
host_failure lock_exclusively(int fd, waiter& waits);

// Which folder, and when an entry of it last came or went.
struct folder_stamp {
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed{};
};

class posix_files : public host_files {
 public:
  // Transfers on pipes and devices wait in `waits`, which watches for the
  // break key and the signals; without one, in a waiter of its own that
  // knows of no keyboard.
  explicit posix_files(std::string root_folder, waiter* waits = nullptr);
  ~posix_files() override;
  posix_files(const posix_files&) = delete;
  posix_files& operator=(const posix_files&) = delete;

  char current_drive() override;
  bool drive_exists(char drive) override;
  std::string current_directory(char drive) override;

  host_failure open(std::string_view path, host_access access, host_handle& handle) override;
  host_failure create(std::string_view path) override;
  host_failure keep_copy(std::string_view from, std::string_view to) override;
  void remove_left_copy(std::string_view to) override;
  host_failure read(host_handle handle, char* bytes, std::size_t count, std::size_t& done) override;
  host_failure write(host_handle handle, const char* bytes, std::size_t count,
                     std::size_t& done) override;
  host_failure seek(host_handle handle, std::uint64_t position) override;
  host_failure size(host_handle handle, std::uint64_t& bytes) override;
  host_failure truncate_here(host_handle handle) override;
  host_failure close(host_handle handle) override;
  // Pipes and sockets count as well: like a device, they cannot be
  // repositioned or cut, and bytes go through as they come.
  bool is_character_device(host_handle handle) override;
  // An advisory lock (lock_exclusively) that every writing handle of these
  // programs takes for its write.
  host_failure lock(host_handle handle) override;
  host_failure write_from(host_handle handle, std::uint64_t position) override;
  bool as_last_appended(host_handle handle) override;

  std::string first_match(std::string_view pattern) override;

 private:
  // The host folder of a drive path's directory components, and its last
  // component: the name to look for in that folder.
  host_failure find_folder(std::string_view path, std::string& folder, std::string& last);
  // The host path of a file; `exists` tells whether the last component was found.
  host_failure find_file(std::string_view path, std::string& host_path, bool& exists);

  std::optional<std::string> find_entry(const std::string& folder, std::string_view cp437_name);
  void note_created(const std::string& host_path);
  std::string below_root(const std::string& host_path) const;
  // Opens a path below the root, in one step from the root's folder.
  int open_below_root(const std::string& relative, int flags) const;

  std::string root_;
  // The root's folder, held open for the run so that a known name is
  // opened from it (openat) without the whole path being walked; -1 where
  // it cannot be opened, and paths are then walked whole.
  int root_descriptor_ = -1;
  // The last reading of a folder: its entries whose stem is the stem of
  // the name looked up, in the folder's order, and the folder's stamp then.
  struct folder_reading {
    std::string folder;
    std::string stem;
    folder_stamp stamp;
    std::vector<std::string> entries;
    // The file clock's tick when the stamp was last found unchanged.
    timespec checked{};
    bool kept = false;
  } reading_;
  // The host path below the root that each drive path was found under, for
  // the run: a folder is read again only when that file is gone.
  struct text_hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  // Each spelling has a number of its own, so that an open handle can tell
  // which name it was opened by.
  struct spelling {
    std::string below_root;
    std::uint64_t number = 0;
  };
  using spelling_map = std::unordered_map<std::string, spelling, text_hash, std::equal_to<>>;
  spelling_map spellings_;
  std::uint64_t spellings_made_ = 0;
  // The spelling asked for last: a program opens one name again and again.
  spelling_map::value_type* last_spelling_ = nullptr;
  spelling_map::value_type* known_spelling(std::string_view path);
  void forget_spelling(spelling_map::value_type* known);
  // Which file and how it stood: device, inode, size, change time (where
  // it was asked for).
  struct file_state {
    dev_t device;
    ino_t inode;
    std::uint64_t size;
    std::optional<timespec> changed;
  };
  // What open found out about each handle, so that asking again costs no call.
  struct handle_facts {
    bool known = false;  // an open handle of ours
    mode_t type = 0;
    std::uint64_t size_at_open = 0;
    bool written = false;
    // Writing handles of ordinary files take the file's lock at their first
    // cut or write and keep it to their close.
    bool locks_to_write = false;
    bool locked = false;
    // Append handles only:
    bool at_end = false;  // O_APPEND still on
    std::uint64_t bytes_written = 0;
    file_state state{};
    std::uint64_t spelling = 0;  // of the name it was opened by (see spelling)
  };
  // By descriptor, which the kernel hands out lowest first: a look-up costs
  // neither a hash nor, at each open, an allocation.
  std::vector<handle_facts> facts_;
  handle_facts* facts_of(host_handle handle);
  handle_facts& facts_for(int descriptor);
  bool opened_as_left(const spelling& known, int descriptor);
  std::unique_ptr<waiter> own_waiter_;
  waiter& waits_;
  host_failure take_lock(handle_facts& facts, host_handle handle);
  // The file as the last append handle at its end left it (its size at open
  // and what it wrote), and the clock when that handle was closed: a change
  // of the file after that clock's tick has a later change time.
  file_state last_append_{};
  std::uint64_t last_append_spelling_ = 0;
  timespec last_append_closed_{};
  bool last_append_known_ = false;
  // At the close of an append handle that wrote at the end.
  void note_last_append(const handle_facts& facts);
  // Whether the coarse clock that stamps files still stands no later than
  // that close: a change since then was stamped no later than the close
  // too, so its change time would pass the check, and asking tells nothing.
  bool within_last_append_tick() const;

  // Opens (or makes) and locks the hidden copy of a backup.
  host_failure claim_copy(const std::string& temporary, int& descriptor);
  // A transfer on a pipe or device may wait, or run on without end as
  // /dev/zero does: a signal or the break key ends it.
  host_failure cut_short(host_handle handle);
  host_failure wait_for(host_handle handle, file_direction direction);
};

}  // namespace tarvik
