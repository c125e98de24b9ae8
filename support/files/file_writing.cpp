// Write statements: select, texts and numbers into the buffer, line end.
#include "support/console/number_text.h"
#include "support/errors/run_time_error.h"
#include "support/files/file_channel.h"

namespace tarvik {
namespace {

constexpr char end_of_file_mark = 26;

void put_byte(file_channel& channel, char byte) {
  channel.buffer[static_cast<std::size_t>(channel.held++)] = byte;
  if (channel.held < channel.capacity) return;
  if (channel.whole_at_close) {
    channel.spilled.append(channel.buffer.get(), static_cast<std::size_t>(channel.held));
    channel.held = 0;
    return;
  }
  write_out(channel);
}

}  // namespace

void select_file_output(int file_number) {
  file_channel& channel = open_channel(file_number);
  if (channel.mode == file_mode::input) raise_error(run_time_error::bad_file_mode);
  select_output_number(file_number);
}

// No end-of-file mark is ever written: it would end the data for a reader,
// and the next append would write over it and the lines behind it, so a
// Ctrl-Z typed into a reply would cost the lines already in the file.
void write_file_text(std::string_view text) {
  file_channel& channel = selected_output();
  for (char byte : text) {
    if (byte == end_of_file_mark) continue;
    put_byte(channel, byte);
  }
}

void write_file_number(float value) {
  std::string text = number_text(value);
  text += ' ';
  write_file_text(text);
}

void end_file_line() {
  file_channel& channel = selected_output();
  put_byte(channel, '\r');
  put_byte(channel, '\n');
  if (channel.is_device && channel.held > 0) write_out(channel);
  select_output_number(0);
}

}  // namespace tarvik
