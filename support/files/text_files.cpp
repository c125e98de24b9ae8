// The open file table, the selection, and closing.
#include "support/files/text_files.h"

#include <algorithm>
#include <stdexcept>

#include "support/console/console.h"
#include "support/errors/run_time_error.h"
#include "support/files/file_channel.h"
#include "support/files/open_failures.h"

namespace tarvik {
namespace {

constexpr int lowest_file_number = 1;
constexpr int highest_file_number = 255;

open_file_table* installed_table = nullptr;

open_file_table& the_table() {
  if (installed_table == nullptr) throw std::logic_error("no file table installed");
  return *installed_table;
}

// Closes an entry already taken out of the table: cut if still due, the
// waiting bytes written, the host file closed. The handle is closed even
// when writing fails, so nothing is left behind.
void close_channel(file_channel channel) {
  host_files& host = the_host_files();
  host_failure failure = host_failure::none;
  if (channel.mode != file_mode::input) failure = flush_channel(host, channel);
  host_failure closing = host.close(channel.handle);
  the_table().spare_buffer = std::move(channel.buffer);
  if (failure == host_failure::none) failure = closing;
  if (failure != host_failure::none)
    about_file(channel.name, [&] { raise_transfer_error(failure, target_of(channel)); });
}

}  // namespace

open_file_table* install_file_table(open_file_table* table) {
  open_file_table* previous = installed_table;
  installed_table = table;
  return previous;
}

host_files& the_host_files() {
  host_files* host = the_devices().files;
  if (host == nullptr) throw std::logic_error("no host file system in use");
  return *host;
}

const std::vector<file_channel>& channel_table() { return the_table().channels; }

file_channel* find_channel(int number) {
  std::vector<file_channel>& table = the_table().channels;
  auto found = std::find_if(table.begin(), table.end(),
                            [number](const file_channel& c) { return c.number == number; });
  return found == table.end() ? nullptr : &*found;
}

file_channel& open_channel(int number) {
  file_channel* channel = nullptr;
  if (number >= lowest_file_number && number <= highest_file_number) channel = find_channel(number);
  if (channel == nullptr) raise_error(run_time_error::bad_file_name_or_number);
  return *channel;
}

void add_channel(file_channel&& channel) { the_table().channels.push_back(std::move(channel)); }

open_file_table::shaped_name& last_shaped_name() { return the_table().last_shaped; }

std::unique_ptr<char[]> take_buffer() {
  if (std::unique_ptr<char[]>& spare = the_table().spare_buffer) return std::move(spare);
  return std::make_unique_for_overwrite<char[]>(file_buffer_size);
}

file_channel remove_channel(int number) {
  std::vector<file_channel>& table = the_table().channels;
  auto found = std::find_if(table.begin(), table.end(),
                            [number](const file_channel& c) { return c.number == number; });
  file_channel channel = std::move(*found);
  table.erase(found);
  return channel;
}

void select_output_number(int number) { the_table().output_number = number; }
void select_input_number(int number) { the_table().input_number = number; }

// Writes and reads that come without a selection have no file to go to;
// the screen and the keyboard have operations of their own.
file_channel& selected_output() {
  const int number = the_table().output_number;
  if (number == 0) raise_error(run_time_error::bad_file_name_or_number);
  return open_channel(number);
}

file_channel& selected_input() {
  const int number = the_table().input_number;
  if (number == 0) raise_error(run_time_error::bad_file_name_or_number);
  return open_channel(number);
}

void before_device_transfer(file_channel& channel) {
  if (!channel.is_device || channel.screen_shown) return;
  channel.screen_shown = true;
  // Wherever the screen is drawn on a terminal (a recorded session, a
  // script drawing on one), it is brought up to date before the wait.
  if (the_devices().stdin_is_console || the_devices().stdout_is_console) present_screen();
}

// An output's old contents are cut off behind what it wrote, not before:
// where no lock keeps other writers out, a line that one appends meanwhile
// is then cut off whole (it belongs to the old contents) instead of being
// torn by this opening's first bytes at the start. A write that fails part
// way is cut back to where it began, as an append is: the header is whole
// or absent, never a torn first line.
host_failure flush_channel(host_files& host, file_channel& channel) {
  host_failure failure = host_failure::none;
  if (channel.held > 0 || !channel.spilled.empty()) {
    before_device_transfer(channel);
    if (channel.whole_at_close) return write_append(host, channel);
    std::size_t done = 0;
    failure = host.write(channel.handle, channel.buffer.get(),
                         static_cast<std::size_t>(channel.held), done);
    if (failure == host_failure::none && done < static_cast<std::size_t>(channel.held)) {
      failure = host_failure::disk_full;
    }
    channel.held = 0;
    if (failure == host_failure::none) {
      channel.written += done;
    } else if (done > 0 && !channel.is_device &&
               host.seek(channel.handle, channel.written) == host_failure::none) {
      channel.cut_pending = true;  // the cut below goes there
    }
  }
  if (channel.cut_pending) {
    channel.cut_pending = false;
    if (host_failure cutting = host.truncate_here(channel.handle); failure == host_failure::none) {
      failure = cutting;
    }
  }
  return failure;
}

void write_out(file_channel& channel) {
  host_files& host = the_host_files();
  host_failure failure = flush_channel(host, channel);
  if (failure == host_failure::none) return;
  file_channel dropped = remove_channel(channel.number);
  host.close(dropped.handle);
  if (the_table().output_number == dropped.number) the_table().output_number = 0;
  about_file(dropped.name, [&] { raise_transfer_error(failure, target_of(dropped)); });
}

// A file that fails while it is closed has left the table already, so that
// a second call goes on with the files that remain.
void close_files(std::initializer_list<int> file_numbers) {
  abandon_file_statement();
  std::vector<file_channel>& table = the_table().channels;
  if (file_numbers.size() == 0) {
    while (!table.empty()) close_channel(remove_channel(table.front().number));
    return;
  }
  for (int number : file_numbers) {
    if (find_channel(number) != nullptr) close_channel(remove_channel(number));
  }
}

void abandon_file_statement() {
  the_table().output_number = 0;
  the_table().input_number = 0;
}

}  // namespace tarvik
