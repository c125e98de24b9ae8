/*
 * Serves file calls from a map of path to contents, beside a table that gives each open handle its
 * path, access mode and position. Calls that take a handle look it up through find, which counts
 * an unknown one as misuse. A handle stores the path rather than the contents, so two handles on
 * one file see each other's writes but move independently.
 */
#include "fakes/memory_host_files.h"

#include <algorithm>
#include <cstring>

namespace tarvik::testing {

memory_host_files::open_file* memory_host_files::find(host_handle handle) {
  auto found = handles_.find(handle);
  if (found == handles_.end()) {
    ++misuse_;
    return nullptr;
  }
  return &found->second;
}

host_failure memory_host_files::open(std::string_view path, host_access access,
                                     host_handle& handle) {
  if (files.find(path) == files.end()) return host_failure::not_found;
  handle = next_handle_++;
  handles_[handle] = open_file{std::string(path), access};
  return host_failure::none;
}

host_failure memory_host_files::create(std::string_view path) {
  // A call for an existing file still succeeds and leaves its contents alone, since the lookup
  // below inserts only a missing entry.
  if (files.find(path) != files.end()) ++misuse_;  // create is only for a missing file
  files[std::string(path)];
  return host_failure::none;
}

// A missing or empty source counts as success and leaves any older copy at the target unchanged.
host_failure memory_host_files::keep_copy(std::string_view from, std::string_view to) {
  auto source = files.find(from);
  if (source == files.end() || source->second.empty()) return host_failure::none;
  files[std::string(to)] = source->second;
  return host_failure::none;
}

host_failure memory_host_files::read(host_handle handle, char* bytes, std::size_t count,
                                     std::size_t& done) {
  done = 0;
  open_file* file = find(handle);
  if (file == nullptr) return host_failure::other;
  if (file->access == host_access::write) {
    ++misuse_;
    return host_failure::access_denied;
  }
  const std::string& contents = files[file->path];
  // End of file is success with done at 0, not a failure.
  if (file->position >= contents.size()) return host_failure::none;
  // With 10 bytes held, position 8 and count 5, this gives 2, or 1 if largest_read is 1.
  done = std::min({count, largest_read, contents.size() - file->position});
  std::memcpy(bytes, contents.data() + file->position, done);
  file->position += done;
  return host_failure::none;
}

host_failure memory_host_files::write(host_handle handle, const char* bytes, std::size_t count,
                                      std::size_t& done) {
  done = 0;
  open_file* file = find(handle);
  if (file == nullptr) return host_failure::other;
  if (file->access == host_access::read) {
    ++misuse_;
    return host_failure::access_denied;
  }
  std::string& contents = files[file->path];
  // A write past the end fills the gap with zero bytes: size 3, position 5 and count 2 give size
  // 7, with bytes 3 and 4 zero.
  if (contents.size() < file->position + count) contents.resize(file->position + count);
  contents.replace(file->position, count, bytes, count);
  file->position += count;
  done = count;
  return host_failure::none;
}

host_failure memory_host_files::seek(host_handle handle, std::uint64_t position) {
  open_file* file = find(handle);
  if (file == nullptr) return host_failure::other;
  file->position = static_cast<std::size_t>(position);
  return host_failure::none;
}

host_failure memory_host_files::size(host_handle handle, std::uint64_t& bytes) {
  open_file* file = find(handle);
  if (file == nullptr) return host_failure::other;
  bytes = files[file->path].size();
  return host_failure::none;
}

host_failure memory_host_files::truncate_here(host_handle handle) {
  open_file* file = find(handle);
  if (file == nullptr) return host_failure::other;
  // The minimum keeps a position beyond the end from growing the file.
  files[file->path].resize(std::min(file->position, files[file->path].size()));
  return host_failure::none;
}

host_failure memory_host_files::close(host_handle handle) {
  if (find(handle) == nullptr) return host_failure::other;
  handles_.erase(handle);
  return host_failure::none;
}

bool memory_host_files::is_character_device(host_handle handle) {
  // The lookup comes first so that a bad handle is counted even when devices is false.
  return find(handle) != nullptr && devices;
}

}  // namespace tarvik::testing
