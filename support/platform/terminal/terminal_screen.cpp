#include "support/platform/terminal/terminal_screen.h"

#include "support/platform/cp437.h"

namespace tarvik {

namespace {
// Kept and put back around the scroll region, which homes the cursor.
const std::string region_above_row_25 = "\x1b"
                                        "7\x1b[1;24r\x1b"
                                        "8";
const std::string whole_window_region = "\x1b"
                                        "7\x1b[r\x1b"
                                        "8";
}  // namespace

terminal_screen::terminal_screen(tty& terminal, terminal_capabilities capabilities)
    : terminal_(terminal),
      capabilities_(capabilities),
      renderer_(capabilities),
      first_size_(terminal.size()) {}

blink_drawing terminal_screen::blink() const {
  if (capabilities_.blink == blink_drawing::by_presenter && capabilities_.motion_reduced &&
      capabilities_.motion_reduced()) {
    return blink_drawing::steady;
  }
  return capabilities_.blink;
}

screen_device::window_look terminal_screen::look_at_window(bool told) {
  window_look look;
  if (const auto size = terminal_.size()) look.size = window_size{size->columns, size->rows};
  // Told of a resize, the terminal may have reflowed, cropped or kept its
  // picture: it is not known which.
  look.changed = told;
  return look;
}

void terminal_screen::fit_screen(const screen_area& area) { renderer_.fit_to(area); }

void terminal_screen::forget_picture(std::uint8_t, bool) {
  renderer_.invalidate();
  frame_ = nullptr;
}

void terminal_screen::start_output() {
  if (started_) return;
  started_ = true;
  // Only where the terminal's last row is row 25 can plain lines reach it.
  if (!first_size_ || first_size_->rows != screen_rows) return;
  // A line feed and a cursor up leave the cursor where it was, unless it was
  // on the last row: the window scrolls and the cursor is on row 24.
  terminal_.write_all("\n\x1b[A" + region_above_row_25);
  region_set_ = true;
}

std::string terminal_screen::plain_bytes(plain_lines lines) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) bytes += "\r\n";  // output processing is off
    bytes += cp437_to_utf8(lines[i], true);
  }
  return bytes;
}

void terminal_screen::write_plain(plain_lines lines) {
  start_output();
  terminal_.write_all(plain_bytes(lines));
}

void terminal_screen::claim(std::uint8_t, bool) {
  claimed_ = true;
  started_ = true;
  region_set_ = false;  // the first frame puts the whole window back as it erases
}

void terminal_screen::draw(const text_screen& frame) {
  frame_ = &frame;
  const std::string bytes = renderer_.frame(frame);
  if (!bytes.empty()) terminal_.write_all(bytes);
}

void terminal_screen::show_notice(std::span<const placed_text> lines) {
  frame_ = nullptr;
  terminal_.write_all(renderer_.notice(lines));
}

void terminal_screen::bell() { terminal_.write_all("\a"); }

void terminal_screen::finish(const text_screen* frame) {
  finished_ = true;
  // Where the notice stays, the shell goes on on a row of its own below it.
  terminal_.write_all(frame != nullptr ? renderer_.finish(*frame)
                                       : renderer::reset_modes() + "\r\n");
  terminal_.restore_mode();
}

void terminal_screen::finish_plain(plain_lines lines) {
  finished_ = true;
  std::string bytes;
  if (lines.size() > 1 || !lines.front().empty()) {
    start_output();
    bytes = plain_bytes(lines);
  }
  terminal_.write_all(bytes + (region_set_ ? whole_window_region : std::string()) +
                      renderer::reset_modes());
  terminal_.restore_mode();
}

void terminal_screen::leave_for_stop() {
  if (finished_ || stopped_) return;
  stopped_ = true;
  if (frame_ != nullptr) {
    terminal_.write_all(renderer_.finish(*frame_));
  } else {
    terminal_.write_all((region_set_ ? whole_window_region : std::string()) +
                        renderer::reset_modes());
  }
  terminal_.leave_for_stop();
}

void terminal_screen::back_after_stop() {
  if (finished_) return;
  stopped_ = false;
  terminal_.take_back_after_stop();
  // Whatever the shell showed meanwhile is painted over once the resize
  // that the waiter reports reaches the presenter.
  if (!claimed_ && region_set_) terminal_.write_all(region_above_row_25);
}

}  // namespace tarvik
