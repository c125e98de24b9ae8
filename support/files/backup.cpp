// open_output_keeping_backup: the old contents of a file about to be
// emptied, kept as the same name with the extension BAK.
#include <string>

#include "support/errors/run_time_error.h"
#include "support/files/file_channel.h"
#include "support/files/name_rules.h"
#include "support/files/open_failures.h"
#include "support/files/text_files.h"
#include "support/platform/host_files.h"

namespace tarvik {
namespace {

// NOTES.TEX -> NOTES.BAK, NOTES -> NOTES.BAK; "" for a name whose own
// extension is BAK and for a path that names a folder.
std::string backup_path(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/:");
  const std::size_t start = separator == std::string::npos ? 0 : separator + 1;
  if (start == path.size() || path[start] == '.') return {};
  const std::size_t dot = path.find('.', start);
  if (dot != std::string::npos && path.compare(dot, std::string::npos, ".BAK") == 0) return {};
  return path.substr(0, dot) + ".BAK";
}

// Only an output known to be writable gets its backup: the open comes
// first, so that a run that fails on its output leaves an older BAK as it
// was. From the copy to the close the file's lock is held: another
// program's append waits for it and lands behind the header, and every
// line appended before it is in the copy. Nothing waits for a person
// meanwhile.
void open_keeping_backup(std::string_view name, int file_number) {
  host_files& host = the_host_files();
  // A copy that a killed run left goes whatever this run's end; an empty
  // name is open_file's to refuse.
  if (!name.empty()) {
    if (const std::string backup = backup_path(full_path(name, host)); !backup.empty())
      host.remove_left_copy(backup);
  }
  open_file(name, file_number, file_mode::output);
  const file_channel& channel = open_channel(file_number);
  if (channel.is_device) return;
  const std::string backup = backup_path(channel.path);
  if (backup.empty()) return;
  host_failure failure = host.lock(channel.handle);
  const bool locked = failure == host_failure::none;
  if (locked) failure = host.keep_copy(channel.path, backup);
  if (failure == host_failure::none) return;
  // The file is left as it was: closed without its cut.
  file_channel dropped = remove_channel(file_number);
  host.close(dropped.handle);
  if (!locked || failure == host_failure::interrupted || failure == host_failure::broken_off)
    raise_transfer_error(failure, transfer_target::disk_file);
  raise_error(backup_error(failure));
}

}  // namespace

// An error of the backup is one about the output it was made for.
void open_output_keeping_backup(std::string_view name, int file_number) {
  about_file(name, [&] { open_keeping_backup(name, file_number); });
}

}  // namespace tarvik
