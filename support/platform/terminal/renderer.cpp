// Every sequence this renderer sends, and why xterm, tmux and the Linux
// console all take it (each is in the VT100/VT220 set or in xterm's, which
// tmux re-implements and the Linux console follows):
//
//   ESC [ 0 ; 3x|9x ; 4x [; 5] m   SGR: reset, then foreground (30-37, bright
//                                  90-97), background 40-47, blink 5. A full set
//                                  each time, so no attribute can stay behind.
//                                  90-97 are understood by all three; the Linux
//                                  console shows blink as blink or as a bright
//                                  background, as its hardware does.
//   ESC [ row ; column H,          CUP: absolute cursor position (VT100).
//   ESC [ row H, ESC [ H
//   ESC [ n C, ESC [ n D           CUF/CUB: forward/back on the row (VT100).
//   BS, CR, CR LF                  one left, column 1, next row column 1. Only
//                                  used where they cannot wrap or scroll: LF
//                                  never on the bottom margin, BS never while a
//                                  wrap is pending. Output post-processing is
//                                  off, so LF reaches the terminal as LF.
//   ESC [ 2 J                      ED: erase the display. All three erase in the
//                                  current background colour, so one erase
//                                  paints a cleared screen.
//   ESC [ 1 ; 24 r, ESC [ r        DECSTBM: scroll region rows 1 to 24, and back
//                                  to the whole screen (also before the first
//                                  frame); each homes the cursor, which the
//                                  renderer counts on.
//   LF on row 24 of the region     scrolls rows 1 to 24 up, the new row blank in
//                                  the current background; row 25 stays. (SU,
//                                  ESC [ S, is missing on the Linux console.)
//   ESC [ ? 25 l, ESC [ ? 25 h     DECTCEM: hide and show the cursor (VT220).
//   ESC [ 4 SP q, ESC [ 2 SP q,    DECSCUSR: steady underline, steady block (the
//   ESC [ 0 SP q                   nearest to a half block; no terminal has one),
//                                  and the user's default at the end. xterm and
//                                  tmux shape the cursor; the Linux console
//                                  skips sequences with an intermediate byte, so
//                                  it keeps its own cursor.
//   ESC [ 0 m                      SGR reset, at the end and before a notice.
//   UTF-8 text                     the CP437 glyphs, each one cell wide.
//   (BEL, for the bell, is sent by terminal_display.)
//
// Never sent: the alternate screen, mouse or paste modes, queries that would
// make the terminal answer into the keyboard.
#include "support/platform/terminal/renderer.h"

#include <algorithm>
#include <cstdlib>

#include "support/platform/cp437.h"

namespace tarvik {
namespace {

constexpr int last_column = screen_columns;
constexpr int bottom_row = screen_rows;
// A scroll of more rows than the window holds leaves nothing of the old rows.
constexpr std::size_t most_scrolls_that_matter = scroll_rows;

// PC colour order (blue is 1, red 4) to the ANSI order (red is 1, blue 4).
constexpr int ansi_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Rough costs in bytes, to decide whether replaying a clear or a scroll beats
// rewriting the cells it would have blanked or moved.
constexpr int erase_cost = 7 + 12;
constexpr int scroll_run_cost = 16;
constexpr int scroll_cost = 14;

int index_of(int row, int column) { return (row - 1) * screen_columns + (column - 1); }

void append_number(std::string& out, int value) { out += std::to_string(value); }

void append_glyph(std::string& out, std::uint8_t code) {
  if (code >= 32 && code < 127) {
    out += static_cast<char>(code);
  } else {
    append_utf8(out, cp437_to_unicode(code));
  }
}

int glyph_size(std::uint8_t code) {
  if (code >= 32 && code < 127) return 1;
  const char32_t glyph = cp437_to_unicode(code);
  return glyph < 0x80 ? 1 : glyph < 0x800 ? 2 : 3;
}

bool is_blank(std::uint8_t code) { return code == ' ' || code == 0; }

int background_of(std::uint8_t attribute) { return (attribute >> 4) & 0x07; }

// Blanks show only their background: neither the foreground nor blink.
bool looks_same(const cell& a, const cell& b) {
  return a == b || (is_blank(a.character) && is_blank(b.character) &&
                    background_of(a.attribute) == background_of(b.attribute));
}

template <typename cells_t>
void shift_up_window(cells_t& cells, std::uint8_t attribute) {
  std::copy(cells.begin() + screen_columns, cells.begin() + scroll_rows * screen_columns,
            cells.begin());
  std::fill(cells.begin() + (scroll_rows - 1) * screen_columns,
            cells.begin() + scroll_rows * screen_columns, cell{' ', attribute});
}

// The attribute most blanks have: the one to erase in before a repaint.
std::uint8_t commonest_blank_attribute(const text_screen& screen) {
  std::array<int, 256> counts{};
  for (const cell& c : screen.cells) {
    if (is_blank(c.character)) ++counts[c.attribute];
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  return *most == 0 ? std::uint8_t{0x07} : static_cast<std::uint8_t>(most - counts.begin());
}

}  // namespace

void renderer::invalidate() {
  front_known_ = false;
  attribute_.reset();
  cursor_.reset();
  cursor_visible_.reset();
  shape_.reset();
}

std::string renderer::frame(const text_screen& screen) {
  std::string out;
  // Hide first, so that the drawing below does not drag a cursor along.
  if (screen.cursor == cursor_shape::hidden && cursor_visible_ != false) {
    out += "\x1b[?25l";
    cursor_visible_ = false;
  }
  replay_changes(screen, out);
  draw_cells(screen, out);
  draw_cursor(screen, out);
  return out;
}

std::string renderer::finish(const text_screen& screen) {
  std::string out;
  replay_changes(screen, out);
  draw_cells(screen, out);
  const int row = std::clamp(screen.cursor_row, 1, bottom_row);
  const int column = std::clamp(screen.cursor_column, 1, last_column);
  if (!cursor_ || cursor_->row != row || cursor_->column != column) move_to(row, column, out);
  out += reset_modes();
  attribute_.reset();
  shape_.reset();
  cursor_visible_ = true;
  return out;
}

std::string renderer::reset_modes() { return "\x1b[0m\x1b[0 q\x1b[?25h"; }

std::string renderer::too_small_notice(int columns, int rows) {
  invalidate();
  std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  const std::string lines[2] = {
      "Tarvik needs a terminal of 80 x 25;",
      "this one is " + std::to_string(columns) + " x " + std::to_string(rows) + ".",
  };
  const int first_row = std::max(1, rows / 2);
  for (int i = 0; i < 2; ++i) {
    const int row = first_row + i;
    if (row > std::max(rows, 1)) break;
    const int width = static_cast<int>(lines[i].size());
    const int column = std::max(1, (columns - width) / 2 + 1);
    out += "\x1b[";
    append_number(out, row);
    out += ';';
    append_number(out, column);
    out += 'H';
    out += lines[i];
  }
  cursor_visible_ = false;
  return out;
}

int renderer::diff_count(const std::array<cell, screen_columns * screen_rows>& against,
                         const text_screen& screen) const {
  int count = 0;
  for (std::size_t i = 0; i < against.size(); ++i) count += !looks_same(against[i], screen.cells[i]);
  return count;
}

void renderer::replay_changes(const text_screen& screen, std::string& out) {
  // Only the last clear matters: whatever came before it is gone.
  std::optional<std::uint8_t> clear_attribute;
  std::size_t first = 0;
  for (std::size_t i = 0; i < screen.changes.size(); ++i) {
    if (screen.changes[i].what == screen_change::kind::clear) {
      clear_attribute = screen.changes[i].attribute;
      first = i + 1;
    }
  }
  if (!front_known_) {
    out += "\x1b[r";  // in case an earlier program left a scroll region behind
    erase_display(clear_attribute.value_or(commonest_blank_attribute(screen)), out);
    return;
  }

  std::vector<std::uint8_t> scrolls;
  for (std::size_t i = first; i < screen.changes.size(); ++i) {
    if (screen.changes[i].what == screen_change::kind::scroll_up) {
      scrolls.push_back(screen.changes[i].attribute);
    }
  }
  if (scrolls.size() > most_scrolls_that_matter) {
    scrolls.erase(scrolls.begin(), scrolls.end() - most_scrolls_that_matter);
  }
  if (!clear_attribute && scrolls.empty()) return;

  // Replay only when it costs less than drawing the difference cell by cell.
  auto replayed = front_;
  int cost = 0;
  if (clear_attribute) {
    replayed.fill(cell{' ', *clear_attribute});
    cost += erase_cost;
  }
  if (!scrolls.empty()) cost += scroll_run_cost;
  for (std::uint8_t attribute : scrolls) {
    shift_up_window(replayed, attribute);
    cost += scroll_cost;
  }
  if (diff_count(replayed, screen) + cost >= diff_count(front_, screen)) return;

  if (clear_attribute) erase_display(*clear_attribute, out);
  if (scrolls.empty()) return;
  out += "\x1b[1;24r";  // homes the cursor
  cursor_ = cursor_place{1, 1, false};
  for (std::uint8_t attribute : scrolls) scroll_up(attribute, out);
  out += "\x1b[r";  // homes the cursor again
  cursor_ = cursor_place{1, 1, false};
}

void renderer::erase_display(std::uint8_t attribute, std::string& out) {
  set_background(attribute, out);
  out += "\x1b[H\x1b[2J";
  front_.fill(cell{' ', *attribute_});
  front_known_ = true;
  cursor_ = cursor_place{1, 1, false};
}

// Inside the scroll region 1 to 24: a line feed on row 24 moves the window up.
void renderer::scroll_up(std::uint8_t attribute, std::string& out) {
  set_background(attribute, out);
  if (cursor_->row != scroll_rows) {
    out += "\x1b[24H";
    cursor_ = cursor_place{scroll_rows, 1, false};
  }
  out += '\n';
  shift_up_window(front_, *attribute_);
}

void renderer::draw_cells(const text_screen& screen, std::string& out) {
  for (int row = 1; row <= bottom_row; ++row) {
    for (int column = 1; column <= last_column; ++column) {
      const int index = index_of(row, column);
      const cell& wanted = screen.cells[index];
      if (looks_same(wanted, front_[index])) continue;

      // A short run of cells that already look right is cheaper to write
      // again in the current colours than to jump over.
      if (cursor_ && !cursor_->wrap_pending && cursor_->row == row && cursor_->column < column &&
          column - cursor_->column <= 3 && attribute_) {
        int bytes = 0;
        bool rewritable = true;
        for (int c = cursor_->column; c < column; ++c) {
          const cell& between = front_[index_of(row, c)];
          rewritable = rewritable && looks_same(between, cell{between.character, *attribute_});
          bytes += glyph_size(between.character);
        }
        if (rewritable && bytes < 4) {
          for (int c = cursor_->column; c < column; ++c) {
            cell& between = front_[index_of(row, c)];
            append_glyph(out, between.character);
            between.attribute = *attribute_;
          }
          cursor_->column = column;
        }
      }

      move_to(row, column, out);
      set_attribute(wanted.attribute, out);
      append_glyph(out, wanted.character);
      front_[index] = wanted;
      cursor_ = column == last_column ? cursor_place{row, last_column, true}
                                      : cursor_place{row, column + 1, false};
    }
  }
}

void renderer::draw_cursor(const text_screen& screen, std::string& out) {
  if (screen.cursor == cursor_shape::hidden) {
    if (cursor_visible_ != false) {
      out += "\x1b[?25l";
      cursor_visible_ = false;
    }
    return;
  }
  // Column 81 (a full row) shows on column 80, just where a pending wrap
  // leaves the terminal's cursor.
  const int row = std::clamp(screen.cursor_row, 1, bottom_row);
  const int column = std::clamp(screen.cursor_column, 1, last_column);
  if (!cursor_ || cursor_->row != row || cursor_->column != column) move_to(row, column, out);
  if (shape_ != screen.cursor) {
    out += "\x1b[";
    append_number(out, static_cast<int>(screen.cursor));
    out += " q";
    shape_ = screen.cursor;
  }
  if (cursor_visible_ != true) {
    out += "\x1b[?25h";
    cursor_visible_ = true;
  }
}

void renderer::set_attribute(std::uint8_t attribute, std::string& out) {
  if (attribute_ == attribute) return;
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  out += "\x1b[0;";
  append_number(out, (foreground >= 8 ? 90 : 30) + ansi_colour[foreground & 7]);
  out += ';';
  append_number(out, 40 + ansi_colour[background]);
  if (attribute & 0x80) out += ";5";
  out += 'm';
  attribute_ = attribute;
}

// The terminal erases in the current background; the colours already set
// serve when their background is the one wanted.
void renderer::set_background(std::uint8_t attribute, std::string& out) {
  if (attribute_ && background_of(*attribute_) == background_of(attribute)) return;
  set_attribute(attribute, out);
}

// The shortest way from where the terminal's cursor is; plain CUP when that
// is not known.
void renderer::move_to(int row, int column, std::string& out) {
  if (cursor_ && !cursor_->wrap_pending && cursor_->row == row && cursor_->column == column) return;

  std::string best = "\x1b[";
  if (row != 1 || column != 1) {
    append_number(best, row);
    if (column != 1) {
      best += ';';
      append_number(best, column);
    }
  }
  best += 'H';

  if (cursor_) {
    const cursor_place& at = *cursor_;
    std::string other;
    if (at.row == row && column == 1) {
      other = "\r";
    } else if (at.row + 1 == row && column == 1 && row <= bottom_row) {
      other = "\r\n";  // the bottom row is never left this way, so LF cannot scroll
    } else if (!at.wrap_pending && at.row == row && column == at.column - 1) {
      other = "\b";
    } else if (!at.wrap_pending && at.row == row) {
      const int distance = column - at.column;
      other = "\x1b[";
      if (std::abs(distance) != 1) append_number(other, std::abs(distance));
      other += distance > 0 ? 'C' : 'D';
    }
    if (!other.empty() && other.size() < best.size()) best = other;
  }
  out += best;
  cursor_ = cursor_place{row, column, false};
}

}  // namespace tarvik
