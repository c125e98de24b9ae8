/*
 * Holds plain text back until a frame carries a clear, then claims the device and shows frames on
 * it. From then on present copies each frame into last_frame_, and show hands it to the device or,
 * where the window is too small, puts up a notice instead. Resizes and blink turns redraw from
 * that same copy, so they need no new frame from the program. presented_keyboard drives both
 * between keys. After restore, further frames, resizes and bells do nothing.
 */
#include "support/platform/presenter.h"

#include <algorithm>

#include "support/platform/pc_screen.h"

namespace tarvik {

// An unknown size counts as fitting. show and restore rely on this: they dereference size_ only
// when fits_ is false, which needs a known size.
bool screen_fits(const std::optional<window_size>& size) {
  return !size || (size->columns >= least_window.columns && size->rows >= least_window.rows);
}

screen_area screen_area_in(const std::optional<window_size>& size) {
  screen_area area;
  if (!size) return area;
  area.rows = size->rows < screen_rows ? scroll_rows : screen_rows;
  area.window = *size;
  return area;
}

std::vector<placed_text> too_small_notice(window_size size, std::string_view window_word) {
  const std::string lines[] = {
      "Tarvik needs a " + std::string(window_word) + " of " + std::to_string(least_window.columns) +
          " x " + std::to_string(least_window.rows) + ";",
      "this one is " + std::to_string(size.columns) + " x " + std::to_string(size.rows) + ".",
      "Make it larger, or press Ctrl-C to leave.",
  };
  std::vector<placed_text> notice;
  // With 10 rows the lines go to rows 5, 6 and 7; with 2 rows they start at row 1 and the third is
  // dropped.
  const int first_row = std::max(1, size.rows / 2);
  const auto width = static_cast<std::size_t>(std::max(size.columns, 1));
  for (const std::string& line : lines) {
    const int row = first_row + static_cast<int>(notice.size());
    if (row > std::max(size.rows, 1)) break;
    // A line the window cannot hold is cut: wrapped, it would write over the next.
    const std::string shown = line.substr(0, width);
    // Centred, counting columns from 1: 20 characters in 40 columns start at (40 - 20) / 2 + 1 =
    // 11.
    const int room = std::max(1, (size.columns - static_cast<int>(shown.size())) / 2 + 1);
    notice.push_back({row, room, shown});
  }
  return notice;
}

presenter::presenter(screen_device& device, waiter& waits) : device_(device), waits_(waits) {
  size_ = device_.look_at_window(false).size;
  fit();
}

void presenter::fit() {
  fits_ = screen_fits(size_);
  if (fits_) device_.fit_screen(screen_area_in(size_));
}

void presenter::text_written(std::string_view text) {
  if (!claimed_) before_claim_.back() += text;
}

void presenter::line_ended() {
  if (!claimed_) before_claim_.emplace_back();
}

// Size and fit are refreshed on each call; the result tells whether the device reported a change,
// and so whether a redraw is due.
bool presenter::measure(bool told) {
  const screen_device::window_look look = device_.look_at_window(told);
  size_ = look.size;
  fit();
  if (!look.changed) return false;
  // Whatever the window did with its picture (reflowed, cropped, kept), it
  // is no longer known.
  notice_shown_ = false;
  device_.forget_picture(last_frame_.at(screen_rows, 1).attribute, fits_);
  return true;
}

// Without a clear, the held lines go out as plain text and false makes present drop the frame.
// With one, the held text is discarded unwritten.
bool presenter::claim(const text_screen& screen) {
  const auto clear =
      std::find_if(screen.changes.begin(), screen.changes.end(),
                   [](const screen_change& c) { return c.what == screen_change::kind::clear; });
  if (clear == screen.changes.end()) {
    if (any_plain()) device_.write_plain(before_claim_);
    // One empty string rather than an empty list: text_written calls back() and any_plain calls
    // front(), which need an element.
    before_claim_.assign(1, std::string());
    return false;
  }
  claimed_ = true;
  before_claim_.assign(1, std::string());
  // Measured now: a resize told before counts as seen.
  waits_.take_resize();
  measure(false);
  device_.claim(clear->attribute, fits_);
  return true;
}

bool presenter::any_plain() const {
  return before_claim_.size() > 1 || !before_claim_.front().empty();
}

void presenter::present(const text_screen& screen) {
  if (restored_) return;
  if (!claimed_) {
    if (!claim(screen)) return;
  } else if (waits_.take_resize()) {
    measure(true);
  }
  remember(screen);
  show();
}

void presenter::remember(const text_screen& screen) {
  last_frame_.cells = screen.cells;
  last_frame_.cursor_row = screen.cursor_row;
  last_frame_.cursor_column = screen.cursor_column;
  last_frame_.cursor = screen.cursor;
  last_frame_.changes = screen.changes;
}

void presenter::show() {
  if (fits_) {
    device_.draw(frame_to_draw());
  } else if (!notice_shown_) {
    device_.show_notice(too_small_notice(*size_, device_.window_word()));
    notice_shown_ = true;
  }
  // Changes belong to one showing; a redraw for a blink or a resize must not hand them over again.
  last_frame_.changes.clear();
  plan_blink();
}

namespace {

constexpr std::uint8_t blink_bit = 0x80;

bool any_blinking(const text_screen& frame) {
  return std::any_of(frame.cells.begin(), frame.cells.end(),
                     [](const cell& c) { return (c.attribute & blink_bit) != 0; });
}

}  // namespace

const text_screen& presenter::frame_to_draw() {
  if (!blink_hidden_) return last_frame_;
  // Changed in a copy, so that last_frame_ keeps the real colours for the next turn.
  blink_frame_ = last_frame_;
  // In their background's colour: hidden, the text still there to be read
  // (a screen reader reads the page's terminal).
  for (cell& c : blink_frame_.cells) {
    // For example 0x9E becomes 0x91: background 1 and the blink bit stay, and the foreground
    // becomes 1 as well.
    if (c.attribute & blink_bit) c.attribute = (c.attribute & 0xF0) | ((c.attribute >> 4) & 0x07);
  }
  return blink_frame_;
}

// Runs after each show. A deadline already set is left alone, so frequent frames cannot keep
// putting off the turn.
void presenter::plan_blink() {
  const bool blinks = device_.blink() != blink_drawing::by_device && claimed_ && fits_ &&
                      !restored_ && any_blinking(last_frame_);
  if (!blinks) {
    blink_hidden_ = false;
    next_blink_.reset();
  } else if (!next_blink_) {
    next_blink_ = waiter::clock::now() + blink_half_period;
  }
  waits_.blink_at(next_blink_);
}

// A device whose motion is reduced keeps its turns, drawing nothing, so that
// the blink comes back once motion is no longer reduced.
void presenter::blink_turn() {
  if (!next_blink_ || waiter::clock::now() < *next_blink_) return;
  const bool was_hidden = blink_hidden_;
  blink_hidden_ = device_.blink() == blink_drawing::by_presenter && !blink_hidden_;
  next_blink_ = waiter::clock::now() + blink_half_period;
  // show registers the new deadline through plan_blink; with nothing to redraw it is registered
  // below.
  if (blink_hidden_ != was_hidden) {
    show();
  } else {
    waits_.blink_at(next_blink_);
  }
}

// Until the first clear the resize waits for it: the claim measures.
void presenter::window_resized() {
  if (restored_ || !claimed_) return;
  if (measure(true)) show();
}

bool presenter::take_resize() {
  if (!waits_.take_resize()) return false;
  window_resized();
  return true;
}

void presenter::bell() {
  if (!restored_) device_.bell();
}

void presenter::restore(const text_screen& screen) {
  if (restored_) return;
  restored_ = true;
  if (!claimed_) {
    device_.finish_plain(before_claim_);
    return;
  }
  measure(waits_.take_resize());
  // This path does not go through show, so the frame's changes are still in last_frame_ when
  // finish gets it.
  remember(screen);
  // The last screen stays with its blinking cells shown.
  blink_hidden_ = false;
  next_blink_.reset();
  waits_.blink_at(std::nullopt);
  if (fits_) {
    device_.finish(&last_frame_);
    return;
  }
  if (!notice_shown_) device_.show_notice(too_small_notice(*size_, device_.window_word()));
  device_.finish(nullptr);
}

// Returns real keys only. Whether keys are held is asked anew each round, since showing a resize
// can change it.
key presented_keyboard::read_key() {
  for (;;) {
    if (screen_.keys_held()) {
      const std::optional<key> k = keys_.wait_with_keys_held(true);
      if (!k) continue;
      if (k->kind != key_kind::resized) return *k;
      screen_.window_resized();
      continue;
    }
    const key k = keys_.read_key();
    if (k.kind == key_kind::blink_due) {
      screen_.blink_turn();
      continue;
    }
    if (k.kind != key_kind::resized) return k;
    screen_.window_resized();
  }
}

bool presented_keyboard::key_waiting() {
  for (;;) {
    if (screen_.keys_held()) {
      const std::optional<key> k = keys_.wait_with_keys_held(false);
      const bool resized = k && k->kind == key_kind::resized;
      if (resized) screen_.window_resized();
      // Still held: a resize does not count as a key. If the resize ended the hold, the loop goes
      // round and asks the keyboard in the ordinary way.
      if (screen_.keys_held()) return k && !resized;
      continue;
    }
    const bool waiting = keys_.key_waiting();
    // A resize seen meanwhile is shown first; the screen may now be held.
    if (screen_.take_resize()) continue;
    return waiting;
  }
}

}  // namespace tarvik
