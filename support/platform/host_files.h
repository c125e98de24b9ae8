#pragma once
// The host file system as the text files need it. Paths are full drive paths
// as the name rules make them ("C:\LIBS\NOTES.TEX"); the host maps them onto
// its own folders. Every call says why it failed in the terms below, so that
// the host's own error codes are translated in one place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

// clang-format off
enum class host_failure : std::uint8_t {
  none,
  not_found,          // the file does not exist
  path_not_found,     // a directory of the path does not exist (or is no directory)
  too_many_open,      // no room for another open file
  access_denied,      // read-only file, directory named as a file, no permission
  sharing_violation,
  lock_violation,
  directory_full,     // no room for another directory entry
  disk_full,
  write_protected,    // the medium (file system) is read-only
  not_ready,          // no medium
  bad_media,          // the medium's format cannot be read
  no_such_unit,
  device_failure,     // any other failure at device level
  device_not_ready,   // character devices:
  out_of_paper,
  write_fault,
  interrupted,        // a signal that ends the program cut the transfer short
  broken_off,         // the user broke off a transfer that waited or would not end
  other,
};
// clang-format on

// append: read and write, and every write goes to the end of the file in one
// piece, whatever other programs append at the same time. A handle that
// writes holds the file's lock (see lock) from its first write or cut to its
// close, so that the writes of one opening stay together.
enum class host_access : std::uint8_t { read, write, read_write, append };

using host_handle = int;

class host_files {
 public:
  virtual ~host_files() = default;

  // Drives: upper-case letters.
  virtual char current_drive() = 0;
  virtual bool drive_exists(char drive) = 0;
  // The drive's current directory without separators at its ends; "" at the root.
  virtual std::string current_directory(char drive) = 0;
  // Whether the host keeps `component`, one component of a path as the name
  // rules shaped it ("CON.TXT"), for a device of its own in every folder, so
  // that no file can bear the name.
  virtual bool reserves_name(std::string_view) { return false; }

  // Opens an existing file. Never creates one.
  virtual host_failure open(std::string_view path, host_access access, host_handle& handle) = 0;
  // Creates an empty ordinary file and closes it again; the file must not
  // exist. A file that another program made under the name meanwhile counts
  // as created: two programs started together on one new name both go on.
  virtual host_failure create(std::string_view path) = 0;
  // When `from` is an ordinary file that is not empty, copies it to `to`,
  // replacing a file there; otherwise does nothing. Afterwards `to` holds
  // either what it held before or the whole copy, already on the medium;
  // never a part of it. `from` is only read.
  virtual host_failure keep_copy(std::string_view from, std::string_view to) = 0;
  // Removes the hidden copy that a run killed while keeping a copy at `to`
  // left behind, unless a copy in progress holds it. Touches nothing else.
  virtual void remove_left_copy(std::string_view) {}

  // `done` tells how many bytes moved; a short write with `none` does not happen:
  // a write that takes fewer bytes than offered reports disk_full.
  virtual host_failure read(host_handle handle, char* bytes, std::size_t count,
                            std::size_t& done) = 0;
  virtual host_failure write(host_handle handle, const char* bytes, std::size_t count,
                             std::size_t& done) = 0;
  virtual host_failure seek(host_handle handle, std::uint64_t position) = 0;
  virtual host_failure size(host_handle handle, std::uint64_t& bytes) = 0;
  // Cuts the file off at the current position.
  virtual host_failure truncate_here(host_handle handle) = 0;
  virtual host_failure close(host_handle handle) = 0;
  virtual bool is_character_device(host_handle handle) = 0;

  // Appending together with other programs. A host that no other program
  // writes to needs none of it: its defaults are that host's answers.
  // Takes the file's lock now (waiting for it), held until the close; other
  // append handles do not write meanwhile.
  virtual host_failure lock(host_handle) { return host_failure::none; }
  // The writes of an append handle go from `position` on, over the bytes
  // there, instead of to the end; reads go on from there too.
  virtual host_failure write_from(host_handle handle, std::uint64_t position) {
    return seek(handle, position);
  }
  // Whether the file of an append handle is exactly as this program's last
  // append handle that wrote at the end left it: nothing changed it since.
  virtual bool as_last_appended(host_handle) { return false; }

  // The first ordinary file (no directory, no hidden or system file) in the
  // directory of `pattern` whose name matches its last component ("*" and "?"
  // as wildcards), in the host's directory order, stopping at the first
  // match. The name comes back as stored. No match and a missing directory
  // both give "".
  virtual std::string first_match(std::string_view pattern) = 0;
};

}  // namespace tarvik
