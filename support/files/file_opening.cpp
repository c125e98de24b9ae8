// open_file: from a typed name to an entry of the open file table.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "support/errors/run_time_error.h"
#include "support/files/file_channel.h"
#include "support/files/name_rules.h"
#include "support/files/open_failures.h"

namespace tarvik {
namespace {

constexpr char end_of_file_mark = 26;
// Append looks for an old end-of-file mark only this far before the end.
constexpr std::uint64_t mark_search_length = 128;

host_access access_of(file_mode mode) {
  switch (mode) {
    case file_mode::input:
      return host_access::read;
    case file_mode::output:
      return host_access::write;
    case file_mode::append:
      break;
  }
  return host_access::append;
}

[[noreturn]] void close_and_raise(host_files& host, host_handle handle, run_time_error error) {
  host.close(handle);
  raise_error(error);
}

void refuse_second_opening(const std::string& path, int file_number, file_mode mode) {
  if (find_channel(file_number) != nullptr) raise_error(run_time_error::file_already_open);
  for (const file_channel& open : channel_table()) {
    bool writing = mode != file_mode::input || open.mode != file_mode::input;
    if (!open.is_device && writing && same_path(open.path, path))
      raise_error(run_time_error::file_already_open);
  }
}

// Opens with the mode's access, creating a missing file for output and append.
host_handle open_for_mode(host_files& host, const std::string& path, file_mode mode) {
  host_handle handle = -1;
  host_failure failure = host.open(path, access_of(mode), handle);
  if (failure == host_failure::not_found && mode != file_mode::input) {
    if (host_failure creating = host.create(path); creating != host_failure::none) {
      raise_error(create_error(creating, mode));
    }
    failure = host.open(path, access_of(mode), handle);
  }
  if (failure != host_failure::none && mode == file_mode::append && is_refusal(failure)) {
    host_handle writer = -1;
    host_failure writing = host.open(path, host_access::write, writer);
    // Write access alone is not enough: append needs to read.
    if (writing == host_failure::none) {
      close_and_raise(host, writer, run_time_error::path_file_access_error);
    }
    failure = writing;
  }
  if (failure != host_failure::none) raise_error(open_error(failure, mode));
  return handle;
}

// The last bytes of a file, and the first end-of-file mark among them.
struct file_tail {
  std::uint64_t start = 0;
  std::size_t length = 0;
  std::array<char, mark_search_length> bytes{};
  std::optional<std::uint64_t> mark;
};

host_failure read_tail(host_files& host, host_handle handle, file_tail& tail) {
  tail = file_tail{};
  std::uint64_t size = 0;
  if (host_failure failure = host.size(handle, size); failure != host_failure::none) return failure;
  if (size == 0) return host_failure::none;
  tail.start = size > mark_search_length ? size - mark_search_length : 0;
  if (host_failure failure = host.seek(handle, tail.start); failure != host_failure::none) {
    return failure;
  }
  while (tail.length < size - tail.start) {
    std::size_t done = 0;
    host_failure failure =
        host.read(handle, tail.bytes.data() + tail.length, size - tail.start - tail.length, done);
    if (failure != host_failure::none) return failure;
    if (done == 0) break;
    tail.length += done;
  }
  const auto end = tail.bytes.begin() + static_cast<std::ptrdiff_t>(tail.length);
  auto found = std::find(tail.bytes.begin(), end, end_of_file_mark);
  if (found != end) tail.mark = tail.start + static_cast<std::uint64_t>(found - tail.bytes.begin());
  return host_failure::none;
}

// The write position of an append: the first end-of-file mark within the
// last bytes of the file, or else its end. Nothing is cut off there.
// Writes at the end go there in one piece whatever other programs append;
// none of this kit's writes holds a mark, so a file whose end this program
// left needs no look, and one whose end held no mark never gets one. A mark
// is written over at the close, under the file's lock, and looked for again
// there (another program may just have written over it): no lock is held
// while the program waits for a reply.
host_failure find_append_position(host_files& host, file_channel& channel) {
  if (host.as_last_appended(channel.handle)) return host_failure::none;
  file_tail tail;
  if (host_failure failure = read_tail(host, channel.handle, tail); failure != host_failure::none) {
    return failure;
  }
  channel.mark_pending = tail.mark.has_value();
  return host_failure::none;
}

// After a write that failed part way: the file as it was before it.
void cut_back(host_files& host, host_handle handle, const file_tail& tail, bool over_mark,
              std::size_t done) {
  if (over_mark) {
    // The bytes written over come back, and what grew goes.
    const std::size_t from = static_cast<std::size_t>(*tail.mark - tail.start);
    std::size_t put = 0;
    if (host.seek(handle, *tail.mark) != host_failure::none) return;
    host.write(handle, tail.bytes.data() + from, tail.length - from, put);
    if (host.seek(handle, tail.start + tail.length) == host_failure::none)
      host.truncate_here(handle);
    return;
  }
  std::uint64_t size = 0;
  if (host.size(handle, size) != host_failure::none || size < done) return;
  if (host.seek(handle, size - done) == host_failure::none) host.truncate_here(handle);
}

// The full path of a name. One without a drive of its own depends on the
// current drive and its directory alone: while they stand, the name opened
// last keeps the path it was given.
std::string path_of(std::string_view name, host_files& host) {
  if (name.size() >= 2 && name[1] == ':') return full_path(name, host);
  const char drive = host.current_drive();
  std::string directory = host.current_directory(drive);
  open_file_table::shaped_name& last = last_shaped_name();
  if (last.host == &host && last.drive == drive && last.name == name &&
      last.directory == directory) {
    return last.path;
  }
  std::string path = full_path(name, host);
  last = {&host, std::string(name), drive, std::move(directory), path};
  return path;
}

}  // namespace

host_failure write_append(host_files& host, file_channel& channel) {
  std::string_view bytes(channel.buffer.get(), static_cast<std::size_t>(channel.held));
  if (!channel.spilled.empty()) {
    channel.spilled.append(bytes);
    bytes = channel.spilled;
  }
  channel.held = 0;
  file_tail tail;
  bool over_mark = false;
  host_failure failure = host_failure::none;
  if (channel.mark_pending) {
    channel.mark_pending = false;
    failure = host.lock(channel.handle);
    if (failure == host_failure::none) failure = read_tail(host, channel.handle, tail);
    if (failure == host_failure::none && tail.mark) {
      failure = host.write_from(channel.handle, *tail.mark);
      over_mark = true;
    }
  }
  std::size_t done = 0;
  if (failure == host_failure::none)
    failure = host.write(channel.handle, bytes.data(), bytes.size(), done);
  if (failure == host_failure::none && done < bytes.size()) failure = host_failure::disk_full;
  // Whole or absent: a full disk leaves no beginning for the next append
  // to glue onto.
  if (failure != host_failure::none && done > 0)
    cut_back(host, channel.handle, tail, over_mark, done);
  channel.spilled = std::string();
  return failure;
}

namespace {

void open_named_file(std::string_view name, int file_number, file_mode mode) {
  if (file_number < 1 || file_number > 255 || name.empty())
    raise_error(run_time_error::bad_file_name_or_number);
  host_files& host = the_host_files();
  std::string path = path_of(name, host);
  refuse_second_opening(path, file_number, mode);

  file_channel channel;
  channel.number = file_number;
  channel.name = name;
  channel.mode = mode;
  channel.path = std::move(path);
  channel.buffer = take_buffer();
  channel.handle = open_for_mode(host, channel.path, mode);

  if (host.is_character_device(channel.handle)) {
    // A device gets every byte as it comes; there is nothing to append to.
    channel.is_device = true;
    channel.capacity = 1;
    if (mode == file_mode::append) channel.mode = file_mode::output;
  } else if (mode == file_mode::output) {
    channel.cut_pending = true;
  } else if (mode == file_mode::append) {
    channel.whole_at_close = true;
    if (host_failure failure = find_append_position(host, channel); failure != host_failure::none) {
      host.close(channel.handle);
      raise_transfer_error(failure, transfer_target::disk_file);
    }
  }
  add_channel(std::move(channel));
}

}  // namespace

// An error of the open is one about the file it names.
void open_file(std::string_view name, int file_number, file_mode mode) {
  about_file(name, [&] { open_named_file(name, file_number, mode); });
}

}  // namespace tarvik
