// open_file: from a typed name to an entry of the open file table.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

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
    if (!open.is_device && writing && same_path(open.path, path)) raise_error(run_time_error::file_already_open);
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

// The first end-of-file mark within the last bytes of the file, if any.
host_failure find_end_mark(host_files& host, host_handle handle,
                           std::optional<std::uint64_t>& mark) {
  mark.reset();
  std::uint64_t size = 0;
  if (host_failure failure = host.size(handle, size); failure != host_failure::none) return failure;
  if (size == 0) return host_failure::none;
  std::uint64_t start = size > mark_search_length ? size - mark_search_length : 0;
  if (host_failure failure = host.seek(handle, start); failure != host_failure::none) {
    return failure;
  }
  std::array<char, mark_search_length> tail{};
  std::size_t got = 0;
  while (got < size - start) {
    std::size_t done = 0;
    host_failure failure = host.read(handle, tail.data() + got, size - start - got, done);
    if (failure != host_failure::none) return failure;
    if (done == 0) break;
    got += done;
  }
  auto found = std::find(tail.begin(), tail.begin() + got, end_of_file_mark);
  if (found != tail.begin() + got) mark = start + static_cast<std::uint64_t>(found - tail.begin());
  return host_failure::none;
}

// The write position of an append: the first end-of-file mark within the
// last bytes of the file, or else its end. Nothing is cut off there.
// Writes at the end go there in one piece whatever other programs append;
// none of this kit's writes holds a mark, so a file whose end this program
// left needs no look, and one whose end held no mark never gets one.
// Writing over a mark takes the file's lock first, and the mark is looked
// for again under it: another program may just have written over it.
host_failure find_append_position(host_files& host, host_handle handle) {
  if (host.as_last_appended(handle)) return host_failure::none;
  std::optional<std::uint64_t> mark;
  if (host_failure failure = find_end_mark(host, handle, mark); failure != host_failure::none) {
    return failure;
  }
  if (!mark) return host_failure::none;  // at the end: the read left us there already
  if (host_failure failure = host.lock(handle); failure != host_failure::none) return failure;
  if (host_failure failure = find_end_mark(host, handle, mark); failure != host_failure::none) {
    return failure;
  }
  if (!mark) return host_failure::none;
  return host.write_from(handle, *mark);
}

}  // namespace

void open_file(std::string_view name, int file_number, file_mode mode) {
  if (file_number < 1 || file_number > 255 || name.empty()) raise_error(run_time_error::bad_file_name_or_number);
  host_files& host = the_host_files();
  std::string path = full_path(name, host);
  refuse_second_opening(path, file_number, mode);

  file_channel channel;
  channel.number = file_number;
  channel.mode = mode;
  channel.path = std::move(path);
  channel.handle = open_for_mode(host, channel.path, mode);

  if (host.is_character_device(channel.handle)) {
    // A device gets every byte as it comes; there is nothing to append to.
    channel.is_device = true;
    channel.capacity = 1;
    if (mode == file_mode::append) channel.mode = file_mode::output;
  } else if (mode == file_mode::output) {
    channel.cut_pending = true;
  } else if (mode == file_mode::append) {
    if (host_failure failure = find_append_position(host, channel.handle);
        failure != host_failure::none) {
      // A signal or the break key may end the wait for the file's lock.
      host.close(channel.handle);
      raise_transfer_error(failure, false);
    }
  }
  add_channel(std::move(channel));
}

}  // namespace tarvik
