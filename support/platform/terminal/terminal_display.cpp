#include "support/platform/terminal/terminal_display.h"

#include <algorithm>

#include "support/platform/cp437.h"

namespace tarvik {

namespace {
// Kept and put back around the scroll region, which homes the cursor.
const std::string region_above_row_25 = "\x1b" "7\x1b[1;24r\x1b" "8";
const std::string whole_window_region = "\x1b" "7\x1b[r\x1b" "8";
}  // namespace

terminal_display::terminal_display(tty& terminal, waiter& waits, terminal_capabilities capabilities)
    : terminal_(terminal), waits_(waits), renderer_(capabilities) {
  size_ = terminal_.size();
  too_small_ = size_ && (size_->columns < screen_columns || size_->rows < screen_rows);
  if (size_ && !too_small_) renderer_.set_terminal_size(size_->columns, size_->rows);
  waits_.tell_resizes(this);
}

terminal_display::~terminal_display() { waits_.tell_resizes(nullptr); }

bool terminal_display::check_size() {
  if (!resized_ && !waits_.take_resize()) return false;
  size_changed();
  return true;
}

void terminal_display::size_changed() {
  resized_ = false;
  const auto now = terminal_.size();
  // Whatever the terminal did with its picture (reflowed, cropped, kept),
  // it is no longer known.
  renderer_.invalidate();
  notice_shown_ = false;
  size_ = now;
  too_small_ = now && (now->columns < screen_columns || now->rows < screen_rows);
  if (now && !too_small_) renderer_.set_terminal_size(now->columns, now->rows);
}

void terminal_display::show(const text_screen& screen) {
  if (too_small_) {
    if (!notice_shown_) {
      terminal_.write_all(renderer_.too_small_notice(size_->columns, size_->rows));
      notice_shown_ = true;
    }
    return;
  }
  const std::string bytes = renderer_.frame(screen);
  if (!bytes.empty()) terminal_.write_all(bytes);
}

void terminal_display::start_output() {
  if (started_) return;
  started_ = true;
  // Only where the terminal's last row is row 25 can plain lines reach it.
  if (!size_ || size_->rows != screen_rows) return;
  // A line feed and a cursor up leave the cursor where it was, unless it was
  // on the last row: the window scrolls and the cursor is on row 24.
  terminal_.write_all("\n\x1b[A" + region_above_row_25);
  region_set_ = true;
}

void terminal_display::text_written(std::string_view text) {
  if (!claimed_) before_claim_ += cp437_to_utf8(text, true);
}

void terminal_display::line_ended() {
  if (!claimed_) before_claim_ += "\r\n";  // output processing is off
}

void terminal_display::present(const text_screen& screen) {
  if (restored_) return;
  if (!claimed_) {
    const bool cleared = std::any_of(screen.changes.begin(), screen.changes.end(), [](const screen_change& c) {
      return c.what == screen_change::kind::clear;
    });
    if (!cleared) {
      if (!before_claim_.empty()) {
        start_output();
        terminal_.write_all(before_claim_);
      }
      before_claim_.clear();
      return;
    }
    claimed_ = true;
    started_ = true;
    region_set_ = false;  // the first frame puts the whole window back as it erases
    before_claim_.clear();
  }
  check_size();
  show(screen);
  last_screen_.cells = screen.cells;
  last_screen_.cursor_row = screen.cursor_row;
  last_screen_.cursor_column = screen.cursor_column;
  last_screen_.cursor = screen.cursor;
}

// Until the first frame is drawn the resize waits for it.
void terminal_display::terminal_resized() {
  resized_ = true;
  if (restored_ || !claimed_) return;
  size_changed();
  show(last_screen_);
}

void terminal_display::terminal_leaving() {
  if (restored_ || stopped_) return;
  stopped_ = true;
  if (claimed_ && !too_small_) {
    terminal_.write_all(renderer_.finish(last_screen_));
  } else {
    terminal_.write_all((region_set_ ? whole_window_region : std::string()) + renderer::reset_modes());
  }
  terminal_.leave_for_stop();
}

void terminal_display::terminal_back() {
  if (restored_) return;
  stopped_ = false;
  terminal_.take_back_after_stop();
  if (!claimed_) {
    if (region_set_) terminal_.write_all(region_above_row_25);
    return;
  }
  // Whatever the shell showed meanwhile is painted over.
  size_changed();
  show(last_screen_);
}

void terminal_display::bell() {
  if (!restored_) terminal_.write_all("\a");
}

void terminal_display::restore(const text_screen& screen) {
  if (restored_) return;
  check_size();
  if (!claimed_) {
    if (!before_claim_.empty()) start_output();
    terminal_.write_all(before_claim_ + (region_set_ ? whole_window_region : std::string()) +
                        renderer::reset_modes());
  } else {
    terminal_.write_all(too_small_ ? renderer::reset_modes() : renderer_.finish(screen));
  }
  terminal_.restore_mode();
  restored_ = true;
}

}  // namespace tarvik
