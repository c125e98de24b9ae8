// keep_backup: the old contents of a file about to be emptied, kept as the
// same name with the extension BAK.
#include <string>

#include "support/files/name_rules.h"
#include "support/files/open_failures.h"
#include "support/files/text_files.h"
#include "support/platform/host_files.h"
#include "support/errors/run_time_error.h"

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

}  // namespace

void keep_backup(std::string_view name) {
  if (name.empty()) return;  // open_file tells what is wrong with it
  host_files& host = the_host_files();
  const std::string path = full_path(name, host);
  const std::string backup = backup_path(path);
  if (backup.empty()) return;
  // Only an output known to be writable gets its backup: a run that fails
  // on its output leaves an older BAK as it was. The error is the one the
  // output's open would raise.
  // A missing file has nothing to keep (the open creates it); the host
  // still clears away what a killed run's copy left.
  host_handle handle = -1;
  if (host_failure failure = host.open(path, host_access::write, handle);
      failure == host_failure::none) {
    const bool device = host.is_character_device(handle);
    host.close(handle);
    if (device) return;
  } else if (failure != host_failure::not_found) {
    raise_error(open_error(failure, file_mode::output));
  }
  if (host_failure failure = host.keep_copy(path, backup); failure != host_failure::none) {
    if (failure == host_failure::interrupted) raise_transfer_error(failure, false);
    raise_error(backup_error(failure));
  }
}

}  // namespace tarvik
