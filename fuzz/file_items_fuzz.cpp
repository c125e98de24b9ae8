// Arbitrary bytes as a file, read by items, by lines, and by both in turn,
// from a disk file or a device and with reads of any length. What is read
// must be what the item and line rules make of the bytes before the first
// Ctrl-Z, the data must end with error 62 (or 5, for a text too long), and
// no handle may stay open once the files are closed.
//
// The first input byte chooses the setting: bit 0 a device, bits 1-3 the
// largest read, bits 4-5 how often the rest is repeated (to pass 32,767
// characters), bits 6-7 how items and lines take turns.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fakes/memory_host_files.h"
#include "fakes/open_files.h"
#include "support/errors/run_time_error.h"
#include "support/files/text_files.h"
#include "support/runtime/run_time.h"

namespace tarvik::fuzz {
namespace {

using testing::memory_host_files;
using testing::open_file_count;

constexpr int input_past_end = error_number(run_time_error::input_past_end_of_file);
constexpr int illegal_function_call = error_number(run_time_error::illegal_function_call);
constexpr char end_of_file_mark = 26;

// The item and line rules over the whole data at once, as a reader without
// buffers sees them. A read gives its text, or the error it ends with.
class reference_reader {
 public:
  explicit reference_reader(std::string_view data)
      : data_(data.substr(0, data.find(end_of_file_mark))) {}

  struct result {
    std::string text;
    int error = 0;
  };

  result item() {
    while (next() == ' ') ++at_;
    if (at_ == data_.size()) return {{}, input_past_end};
    if (next() == '"') {
      ++at_;
      std::string text;
      bool closed = false;
      while (at_ < data_.size()) {
        const char c = data_[at_++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != 0) text += c;
      }
      if (closed) {
        while (next() == ' ') ++at_;
        if (next() == ',') {
          ++at_;
        } else if (next() == '\r') {
          ++at_;
          if (next() == '\n') ++at_;
        }
      }
      return checked(std::move(text));
    }

    std::string collected;
    while (at_ < data_.size()) {
      const char c = data_[at_++];
      if (c == ',') break;
      if (c == '\r') {
        if (next() == '\n') ++at_;
        break;
      }
      if (c == '\n') {
        while (next() == '\n') ++at_;
        if (next() == '\r') ++at_;
        continue;
      }
      if (c != 0) collected += c;
    }
    collected.erase(0, collected.find_first_not_of(" \t\n"));
    if (collected.size() > static_cast<std::size_t>(longest_text)) {
      return {{}, illegal_function_call};
    }
    if (!collected.empty() && collected.front() == '"') {
      const std::size_t closing = collected.find('"', 1);
      return {collected.substr(1, closing == std::string::npos ? std::string::npos : closing - 1)};
    }
    collected.erase(collected.find_last_not_of(' ') + 1);
    return {collected};
  }

  result line() {
    if (at_ == data_.size()) return {{}, input_past_end};
    std::string text;
    while (at_ < data_.size()) {
      const char c = data_[at_++];
      if (c == '\r') {
        if (next() == '\n') ++at_;
        break;
      }
      if (c == 0) continue;
      text += c;
      if (c == '\n' && next() == '\r') {
        ++at_;
        text += '\r';
      }
    }
    return checked(std::move(text));
  }

 private:
  int next() const { return at_ < data_.size() ? static_cast<unsigned char>(data_[at_]) : -1; }
  static result checked(std::string text) {
    if (text.size() > static_cast<std::size_t>(longest_text)) return {{}, illegal_function_call};
    return {std::move(text)};
  }

  std::string_view data_;
  std::size_t at_ = 0;
};

// One read through the text file layer, as the programs make it.
reference_reader::result read_through_layer(bool as_line) {
  try {
    select_file_input(1);
    if (as_line) return {read_file_line()};
    std::string item = read_file_item();
    end_file_input();
    return {std::move(item)};
  } catch (const program_end& end) {
    if (end.kind != end_kind::error) fail("a read ended the program without an error");
    abandon_file_statement();
    return {{}, end.error_number};
  }
}

void check_pass(memory_host_files& host, const std::string& data, std::uint8_t turns) {
  reference_reader reference(data);
  open_file("data.txt", 1, file_mode::input);
  const std::string_view before_mark =
      std::string_view(data).substr(0, data.find(end_of_file_mark));
  std::size_t reads = 0;
  int last_error = 0;
  std::uint32_t choice = turns * 2654435761u + 1;
  for (;;) {
    // Turns 0: items only; 1: lines only; 2 and 3: both, in a pattern.
    choice = choice * 1103515245u + 12345u;
    const bool as_line = turns == 1 || (turns >= 2 && (choice >> 16) % (turns == 2 ? 2 : 5) == 0);
    const auto expected = as_line ? reference.line() : reference.item();
    const auto got = read_through_layer(as_line);
    const std::string what = std::string(as_line ? "line " : "item ") + std::to_string(reads + 1);
    if (got.error != expected.error) {
      fail(what + " ended with error " + std::to_string(got.error) + ", expected " +
           std::to_string(expected.error) + " (file of " + std::to_string(data.size()) + " bytes)");
    }
    if (got.error != 0) {
      last_error = got.error;
      break;
    }
    if (got.text.size() > static_cast<std::size_t>(longest_text)) {
      fail(what + " longer than a text");
    }
    if (got.text.find('\0') != std::string::npos) fail(what + " holds a NUL");
    if (got.text.find(end_of_file_mark) != std::string::npos) fail(what + " holds a Ctrl-Z");
    if (got.text != expected.text) {
      fail(what + " is " + shown(got.text.substr(0, 200)) + ", expected " +
           shown(expected.text.substr(0, 200)));
    }
    if (++reads > before_mark.size()) fail("more reads than bytes before the end of the data");
  }
  // The end of data lasts.
  if (last_error == input_past_end) {
    if (read_through_layer(false).error != input_past_end) fail("an item read after the end");
    if (read_through_layer(true).error != input_past_end) fail("a line read after the end");
  }
  close_files();
  if (host.open_handles() != 0) fail("a handle left open after closing the files");
  if (open_file_count() != 0) fail("an entry left in the file table");
}

}  // namespace
}  // namespace tarvik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvik;
  using namespace tarvik::fuzz;
  if (size == 0) return 0;
  const std::uint8_t setting = data[0];
  static constexpr std::size_t largest_reads[8] = {
      memory_host_files::any_size, 1, 2, 3, 7, 100, 511, 513};
  static constexpr int repeats[4] = {1, 1, 3, 12};

  const std::string once(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string contents;
  for (int i = 0; i < repeats[(setting >> 4) & 3]; ++i) contents += once;

  memory_host_files host;
  host.devices = (setting & 1) != 0;
  host.largest_read = largest_reads[(setting >> 1) & 7];
  host.files["C:\\DATA.TXT"] = contents;
  run_time session;
  session.devices.files = &host;
  run_time_scope installed(session);
  try {
    check_pass(host, contents, static_cast<std::uint8_t>(setting >> 6));
  } catch (const program_end& end) {
    fail("open or close ended the program, error " + std::to_string(end.error_number));
  }
  if (host.misuse() != 0) fail("the layer misused the host");
  if (host.files["C:\\DATA.TXT"] != contents) fail("reading changed the file");
  return 0;
}
