#pragma once
// Inside the text file layer: one entry of the open file table, the table
// itself, the selection, and the move from a buffer to the host.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/errors/run_time_error.h"
#include "support/files/open_failures.h"
#include "support/files/text_files.h"
#include "support/platform/host_files.h"

namespace tarvik {

struct file_channel {
  int number = 0;
  file_mode mode = file_mode::input;
  host_handle handle = -1;
  std::string name;  // as the program named it, for the standard error's line
  std::string path;
  // file_buffer_size bytes (take_buffer), apart from the entry so that it
  // moves into and out of the table without them; none is read before it
  // is written.
  std::unique_ptr<char[]> buffer;
  int capacity = file_buffer_size;  // one byte on a device
  int held = 0;                     // input: bytes in the buffer; output and append: bytes waiting
  int next = 0;                     // input: the next byte to hand out
  bool data_remains = true;
  bool cut_pending = false;
  // Output on a disk file: the bytes written so far, where a write that
  // fails part way is cut back to.
  std::uint64_t written = 0;
  bool is_device = false;
  bool screen_shown = false;  // before the first transfer on a device
  // An append to a disk file goes out whole at its close: what fills the
  // buffer waits in `spilled`, and no other writer or kill leaves a part.
  bool whole_at_close = false;
  std::string spilled;
  // The open found an end mark: its place is found again under the lock.
  bool mark_pending = false;
  // Input: bytes a device gave the read statement in progress.
  int statement_bytes = 0;
};

// Runs `operation`: a run-time error that it raises is one about the file
// `name`, unless it names a file already.
template <typename operation>
decltype(auto) about_file(std::string_view name, operation&& run) {
  try {
    return run();
  } catch (program_end& end) {
    if (end.kind == end_kind::error && end.file.empty()) end.file = name;
    throw;
  }
}

inline transfer_target target_of(const file_channel& channel) {
  return channel.is_device ? transfer_target::device : transfer_target::disk_file;
}

// The open file table of a run and its selection: 0 while the screen and
// the keyboard are selected.
struct open_file_table {
  std::vector<file_channel> channels;
  int output_number = 0;
  int input_number = 0;
  // The buffer of the last channel closed, for the next opening: a command
  // that opens, writes and closes a file allocates nothing.
  std::unique_ptr<char[]> spare_buffer;
  // The full path that the name opened last was given, and what the name
  // rules took it from: a program that opens one name again and again
  // shapes it once.
  struct shaped_name {
    const host_files* host = nullptr;
    std::string name;
    char drive = 0;
    std::string directory;
    std::string path;
  } last_shaped;
};

// For run_time_scope alone (support/runtime/run_time.h): installs the table
// every operation of the file layer works on (none: nullptr) and returns the
// one it replaces.
open_file_table* install_file_table(open_file_table* table);

// The table (text_files.cpp). References stay valid until the table changes.
const std::vector<file_channel>& channel_table();
file_channel* find_channel(int number);
// The channel of a number; error 52 when it is out of range or not open.
file_channel& open_channel(int number);
void add_channel(file_channel&& channel);
// A buffer for a new channel: the table's spare one, or a new one.
std::unique_ptr<char[]> take_buffer();
open_file_table::shaped_name& last_shaped_name();
// Takes the entry out of the table and hands it over.
file_channel remove_channel(int number);

// The selection: 0 while the screen and the keyboard are selected.
void select_output_number(int number);
void select_input_number(int number);
// The selected file; error 52 when none is selected.
file_channel& selected_output();
file_channel& selected_input();

// A transfer on a pipe or device may wait, or run on without end as
// /dev/zero does: before it first starts, the user at the terminal is shown
// the screen as it stands, to see what waits and break off.
void before_device_transfer(file_channel& channel);
// Cuts the file if that is still due and writes the waiting bytes. A write
// that takes fewer bytes than offered reports disk_full.
host_failure flush_channel(host_files& host, file_channel& channel);
// An append's bytes in one write, over the end mark if one is still there;
// a write that fails leaves the file as it was before (file_opening.cpp).
host_failure write_append(host_files& host, file_channel& channel);
// Flushes a channel of the table. On failure the file is closed at once,
// keeping what it got, its entry is removed and the error raised.
void write_out(file_channel& channel);

}  // namespace tarvik
