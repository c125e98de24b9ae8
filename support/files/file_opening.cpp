// open_file: from a typed name to an entry of the open file table.
#include <algorithm>
#include <array>
#include <cstdint>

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
  return host_access::read_write;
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

// The write position of an append: the first end-of-file mark within the
// last bytes of the file, or else its end. Nothing is cut off there.
host_failure find_append_position(host_files& host, host_handle handle) {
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
  auto mark = std::find(tail.begin(), tail.begin() + got, end_of_file_mark);
  const auto position = static_cast<std::size_t>(mark - tail.begin());
  if (position == got) return host_failure::none;  // the read left us at the end already
  return host.seek(handle, start + position);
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
      close_and_raise(host, channel.handle, transfer_error(failure, false));
    }
  }
  add_channel(std::move(channel));
}

}  // namespace tarvik
