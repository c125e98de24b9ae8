// Read statements: select, one item or one line, and the bytes beneath them.
#include <new>

#include "support/errors/run_time_error.h"
#include "support/files/file_channel.h"
#include "support/files/open_failures.h"

namespace tarvik {
namespace {

constexpr char end_of_file_mark = 26;
constexpr int end_of_data = -1;
// A device gives one read statement at most what a file's longest line
// holds, its line end included; one that goes on (/dev/zero) is refused as
// that line would be.
constexpr int most_device_bytes = longest_text + 2;

// The next byte, or end_of_data. The end-of-file mark stays where it is and
// data_remains stays cleared, so the end of data lasts.
int peek_byte(file_channel& channel) {
  if (!channel.data_remains) return end_of_data;
  if (channel.next == channel.held) {
    if (channel.is_device && ++channel.statement_bytes > most_device_bytes) {
      raise_error(run_time_error::illegal_function_call);
    }
    before_device_transfer(channel);
    std::size_t done = 0;
    host_failure failure = the_host_files().read(channel.handle, channel.buffer.get(),
                                                 static_cast<std::size_t>(channel.capacity), done);
    if (failure != host_failure::none) raise_transfer_error(failure, target_of(channel));
    channel.held = static_cast<int>(done);
    channel.next = 0;
    if (done == 0) {
      channel.data_remains = false;
      return end_of_data;
    }
  }
  char byte = channel.buffer[static_cast<std::size_t>(channel.next)];
  if (byte == end_of_file_mark) {
    channel.data_remains = false;
    return end_of_data;
  }
  return static_cast<unsigned char>(byte);
}

void take_byte(file_channel& channel) { ++channel.next; }

bool take_if(file_channel& channel, int byte) {
  if (peek_byte(channel) != byte) return false;
  take_byte(channel);
  return true;
}

// A text holds at most longest_text characters; reading stops there rather
// than growing without bound.
void append_to_text(std::string& text, int byte) {
  if (text.size() >= static_cast<std::size_t>(longest_text))
    raise_error(run_time_error::illegal_function_call);
  text += static_cast<char>(byte);
}

// After the opening quote: up to the closing quote or the end of data; then
// blanks, and a comma or a line end are taken.
std::string quoted_item(file_channel& channel) {
  std::string item;
  for (int byte = peek_byte(channel); byte != end_of_data; byte = peek_byte(channel)) {
    take_byte(channel);
    if (byte == '"') {
      while (take_if(channel, ' ')) {
      }
      if (!take_if(channel, ',') && take_if(channel, '\r')) take_if(channel, '\n');
      break;
    }
    if (byte != 0) append_to_text(item, byte);
  }
  return item;
}

// Leading blanks and tabs are removed from the collected text, so they are
// not kept in the first place.
std::string unquoted_item(file_channel& channel) {
  std::string text;
  for (int byte = peek_byte(channel); byte != end_of_data; byte = peek_byte(channel)) {
    take_byte(channel);
    if (byte == ',') break;
    if (byte == '\r') {
      take_if(channel, '\n');
      break;
    }
    if (byte == '\n') {
      while (take_if(channel, '\n')) {
      }
      take_if(channel, '\r');
      continue;
    }
    if (byte == 0) continue;
    if (text.empty() && (byte == ' ' || byte == '\t')) continue;
    append_to_text(text, byte);
  }
  if (!text.empty() && text.front() == '"') {
    std::size_t closing = text.find('"', 1);
    return text.substr(1, closing == std::string::npos ? std::string::npos : closing - 1);
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

template <typename reading>
std::string within_string_space(reading read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    raise_error(run_time_error::out_of_string_space);
  }
}

}  // namespace

void select_file_input(int file_number) {
  file_channel& channel = open_channel(file_number);
  if (channel.mode != file_mode::input) raise_error(run_time_error::input_past_end_of_file);
  channel.statement_bytes = 0;
  select_input_number(file_number);
}

std::string read_file_item() {
  file_channel& channel = selected_input();
  return about_file(channel.name, [&] {
    while (take_if(channel, ' ')) {
    }
    int first = peek_byte(channel);
    if (first == end_of_data) raise_error(run_time_error::input_past_end_of_file);
    return within_string_space([&] {
      if (first == '"') {
        take_byte(channel);
        return quoted_item(channel);
      }
      return unquoted_item(channel);
    });
  });
}

void end_file_input() { select_input_number(0); }

// Only a carriage return ends the line; a line feed and a carriage return
// directly behind it belong to the line.
std::string read_file_line() {
  file_channel& channel = selected_input();
  std::string line = about_file(channel.name, [&] {
    if (peek_byte(channel) == end_of_data) raise_error(run_time_error::input_past_end_of_file);
    return within_string_space([&] {
      std::string text;
      for (int byte = peek_byte(channel); byte != end_of_data; byte = peek_byte(channel)) {
        take_byte(channel);
        if (byte == '\r') {
          take_if(channel, '\n');
          break;
        }
        if (byte == 0) continue;
        append_to_text(text, byte);
        if (byte == '\n' && take_if(channel, '\r')) append_to_text(text, '\r');
      }
      return text;
    });
  });
  end_file_input();
  return line;
}

}  // namespace tarvik
