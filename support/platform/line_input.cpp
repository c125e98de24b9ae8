#include "support/platform/line_input.h"

#include <algorithm>
#include <string_view>

#include "support/platform/cp437.h"
#include "support/platform/standard_streams.h"

namespace tarvik {
namespace {

constexpr char escape = '\x1b';

// What a terminal in its line mode sends for the keys that mode cannot edit
// with (arrows, Home, function keys, Alt with a key, Esc itself) is no text:
// ESC [ ... final byte (the Linux console's ESC [ [ letter too), ESC O and
// one byte, ESC and one byte, or a lone ESC at the end.
std::string without_escape_sequences(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != escape) {
      text += bytes[i];
      continue;
    }
    if (i + 1 >= bytes.size()) break;
    const char opener = bytes[++i];
    if (opener == 'O') {
      ++i;  // and its one byte
      continue;
    }
    if (opener != '[') continue;
    if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;  // ESC [ [ and its letter
      continue;
    }
    // Parameters and intermediates (0x20 to 0x3F), up to the final byte.
    while (i + 1 < bytes.size()) {
      const auto byte = static_cast<unsigned char>(bytes[++i]);
      if (byte < 0x20 || byte > 0x3F) break;
    }
  }
  return text;
}

}  // namespace

bool line_input::fill() {
  if (ended_) return false;
  char chunk[4096];
  for (;;) {
    const wait_outcome outcome =
        waits_.wait_reacting(wait_request::for_file(stream_handle(fd_), file_direction::read));
    if (outcome.event == wait_event::signal) return false;
    const stream_read got = read_stream(fd_, chunk, sizeof chunk);
    if (got.cut_short) continue;
    if (got.count == 0) {
      ended_ = true;
      // A start too short to be the mark is input like any other.
      const bool held = skip_mark_ && next_ < buffer_.size();
      skip_mark_ = false;
      return held;
    }
    buffer_.erase(0, next_);
    next_ = 0;
    buffer_.append(chunk, got.count);
    if (skip_mark_) {
      // The editors and shells of Windows start UTF-8 text with a byte-order
      // mark: it is no part of the first line.
      constexpr std::string_view mark = "\xEF\xBB\xBF";
      const std::string_view start = buffer_;
      if (start.size() < mark.size() && mark.substr(0, start.size()) == start) continue;
      skip_mark_ = false;
      if (start.substr(0, mark.size()) == mark) next_ = mark.size();
    }
    return true;
  }
}

// Only the start of a line is kept (the entered line holds 255 characters;
// one more tells a carriage return of the line end from the line's own), so
// that input without line feeds costs neither memory nor time without end.
// The line is UTF-8 outside and CP437 inside; the characters are counted
// after decoding, and a UTF-8 character takes at most four bytes.
std::optional<std::string> line_input::read_line() {
  constexpr std::size_t kept = 256;
  constexpr std::size_t kept_bytes = 4 * kept;
  // A signal ends the run at the next line even while lines keep coming.
  if (waits_.ending_signal() != 0) return std::nullopt;
  std::string bytes;
  bool cut = false;
  bool started = false;
  auto finished = [&] {
    std::string line =
        typed_utf8_to_cp437(from_.from_terminal ? without_escape_sequences(bytes) : bytes);
    if (line.size() > kept) {
      line.resize(kept);
      cut = true;
    }
    if (!cut && !line.empty() && line.back() == '\r') line.pop_back();
    return line;
  };
  for (;;) {
    const std::size_t feed = buffer_.find('\n', next_);
    const std::size_t end = feed == std::string::npos ? buffer_.size() : feed;
    if (end > next_) started = true;
    const std::size_t room = kept_bytes - bytes.size();
    bytes.append(buffer_, next_, std::min(room, end - next_));
    cut = cut || end - next_ > room;
    next_ = end;
    if (feed != std::string::npos) {
      ++next_;
      return finished();
    }
    if (!fill()) {
      // A last line without its line feed still counts.
      if (started && waits_.ending_signal() == 0) return finished();
      return std::nullopt;
    }
  }
}

key line_input::read_key() {
  if (next_ >= buffer_.size() && !fill()) {
    if (int signal_number = waits_.ending_signal())
      return {key_kind::signal, static_cast<std::uint8_t>(signal_number)};
    return {key_kind::end_of_input};
  }
  return key::character(static_cast<std::uint8_t>(buffer_[next_++]));
}

bool line_input::key_waiting() { return buffer_.find('\n', next_) != std::string::npos; }

void line_input::discard_typed_ahead() {
  if (!from_.from_terminal) return;  // a script's lines are its own
  buffer_.clear();
  next_ = 0;
  discard_stream_input(fd_);
}

int line_input::pending_signal() { return waits_.ending_signal(); }

}  // namespace tarvik
