#include "support/platform/plain_output.h"

#include "support/platform/output_writes.h"

#include "support/platform/cp437.h"

namespace tarvik {

namespace {
// Output waits for the next wait for input, but never grows past this.
constexpr std::size_t most_pending_bytes = 64 * 1024;
}  // namespace

// Printable ASCII goes out as itself, every other code as its glyph in
// UTF-8, as a terminal shows it: control codes too (a reply's ESC, BEL or
// DEL), so that `cat log` can never recolour a terminal.
void plain_output::text_written(std::string_view text) {
  append_cp437_as_utf8(pending_, text, true);
  if (pending_.size() >= most_pending_bytes) flush();
}

void plain_output::line_ended() {
  pending_ += '\n';
  if (pending_.size() >= most_pending_bytes) flush();
}

void plain_output::present(const text_screen&) { flush(); }

void plain_output::restore(const text_screen& screen) { present(screen); }

// A reader that went away (a closed pipe) costs the output, never the files.
void plain_output::flush() {
  // A transcript: its wait for a reader is left as a prompt is.
  if (!abandoned_ && write_whole(fd_, pending_, waits_, output_writer::apart_from_display) ==
                         output_result::abandoned)
    abandoned_ = true;
  pending_.clear();
}

}  // namespace tarvik
