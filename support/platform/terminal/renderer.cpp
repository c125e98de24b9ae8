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
//   ESC [ 0 ; 38;2;r;g;b ;         the same with the PC colours' exact values,
//         48;2;r;g;b [; 5] m       only where the terminal has 24-bit colour.
//   ESC [ n @, ESC [ n P           ICH/DCH: insert and delete characters on the
//                                  cursor's row (VT220), only where terminfo
//                                  has them. What they shift never leaves the
//                                  row: a line's tail moved across a row end
//                                  is moved on each row and its carried cells
//                                  written.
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
//                                  paints a cleared screen. A terminal without
//                                  background colour erase (GNU screen) erases
//                                  in its own colours: there every erased cell
//                                  is written again as a blank in its colour.
//   ESC [ K, ESC [ 80 X            EL/ECH: erase to the row's end, or 80 cells
//                                  (VT220): a clear on a terminal larger than
//                                  the screen, row by row, so that the cells
//                                  beyond the program's stay the terminal's.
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
//   (BEL, for the bell, is sent by terminal_screen.)
//
// Never sent here: the alternate screen, mouse or paste modes. The queries
// of the keyboard protocols, whose answers come in with the keys, are the
// keyboard's (terminal_keyboard.cpp).
#include "support/platform/terminal/renderer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "support/platform/cp437.h"
#include "support/platform/pc_screen.h"

namespace tarvik {
namespace {

constexpr int last_column = screen_columns;
// A scroll of more rows than the window holds leaves nothing of the old rows.
constexpr std::size_t most_scrolls_that_matter = scroll_rows;

// A line's tail moved by more than this many cells is rewritten instead
// (the line editor's longest run of typed-ahead characters is 16).
constexpr int longest_shift = 16;

// Rough costs in bytes, to decide whether replaying a clear or a scroll beats
// rewriting the cells it would have blanked or moved.
constexpr int whole_erase_cost = 7 + 12;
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

void append_rgb(std::string& out, std::uint32_t rgb) {
  append_number(out, static_cast<int>(rgb >> 16));
  out += ';';
  append_number(out, static_cast<int>((rgb >> 8) & 0xFF));
  out += ';';
  append_number(out, static_cast<int>(rgb & 0xFF));
}

// ESC [ n @ or ESC [ n P; a count of 1 is left out.
std::string shift_sequence(int count, char final_byte) {
  std::string out = "\x1b[";
  if (count != 1) append_number(out, count);
  out += final_byte;
  return out;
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

bool renderer::picture::shows(std::size_t index, const cell& wanted) const {
  return !unknown[index] && looks_same(cells[index], wanted);
}

// Most rows of a frame are as the terminal shows them: one comparison of the
// row's bytes settles those without going cell by cell. `none_unknown`: no
// cell of the picture is unknown (looked at once per pass, as a pass only
// makes cells unknown on the row it is at).
bool renderer::picture::shows_row(int row, const text_screen& screen, bool none_unknown) const {
  static_assert(sizeof(cell) == 2, "cells compare as their bytes");
  const std::size_t start = static_cast<std::size_t>(index_of(row, 1));
  return none_unknown &&
         std::memcmp(&cells[start], &screen.cells[start], screen_columns * sizeof(cell)) == 0;
}

// Rows 2 to 24 up by one; row 24 new: `blank`, or unknown when nothing.
void renderer::picture::shift_up_window(std::optional<cell> blank) {
  constexpr std::size_t window = scroll_rows * screen_columns;
  std::copy(cells.begin() + screen_columns, cells.begin() + window, cells.begin());
  for (std::size_t i = 0; i + screen_columns < window; ++i)
    unknown[i] = unknown[i + screen_columns];
  for (std::size_t i = window - screen_columns; i < window; ++i) {
    cells[i] = blank.value_or(cell{' ', 0});
    unknown[i] = !blank;
  }
}

// What inserting (or deleting) `count` cells at `first` does to the cells up
// to `end`, the row's end: they move right (or left), those pushed past the
// end are gone, and the cells opened are `blank`, or unknown.
void renderer::picture::shift_row(std::size_t first, std::size_t end, std::size_t count,
                                  bool insert, std::optional<cell> blank) {
  std::size_t opened = first;
  if (insert) {
    for (std::size_t i = end - 1; i >= first + count; --i) {
      cells[i] = cells[i - count];
      unknown[i] = unknown[i - count];
    }
  } else {
    for (std::size_t i = first; i + count < end; ++i) {
      cells[i] = cells[i + count];
      unknown[i] = unknown[i + count];
    }
    opened = end - count;
  }
  for (std::size_t i = opened; i < opened + count; ++i) {
    cells[i] = blank.value_or(cell{' ', 0});
    unknown[i] = !blank;
  }
}

std::optional<cell> renderer::erased_cell() const {
  if (!capabilities_.background_colour_erase || !attribute_) return std::nullopt;
  return cell{' ', *attribute_};
}

void renderer::fit_to(const screen_area& area) {
  const bool whole = area.whole_window();
  const bool exact_width = area.window.columns == screen_columns;
  if (area.rows == shown_rows_ && whole == whole_window_ && exact_width == exact_width_) return;
  shown_rows_ = area.rows;
  whole_window_ = whole;
  exact_width_ = exact_width;
  invalidate();
}

std::optional<renderer::cursor_place> renderer::after_last_column(int row) const {
  if (!exact_width_) return std::nullopt;
  return cursor_place{row, last_column, true};
}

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
  shift_rows(screen, out);
  draw_cells(screen, out);
  draw_cursor(screen, out);
  return out;
}

std::string renderer::finish(const text_screen& screen) {
  std::string out;
  replay_changes(screen, out);
  shift_rows(screen, out);
  draw_cells(screen, out);
  const int row = std::clamp(screen.cursor_row, 1, shown_rows_);
  const int column = std::clamp(screen.cursor_column, 1, last_column);
  if (!cursor_ || cursor_->row != row || cursor_->column != column) move_to(row, column, out);
  out += reset_modes();
  attribute_.reset();
  shape_.reset();
  cursor_visible_ = true;
  return out;
}

std::string renderer::reset_modes() { return "\x1b[0m\x1b[0 q\x1b[?25h"; }

std::string renderer::notice(std::span<const placed_text> lines) {
  invalidate();
  std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
  for (const placed_text& line : lines) {
    out += "\x1b[";
    append_number(out, line.row);
    out += ';';
    append_number(out, line.column);
    out += 'H';
    out += line.text;
  }
  cursor_visible_ = false;
  return out;
}

int renderer::diff_count(const picture& against, const text_screen& screen) const {
  int count = 0;
  const std::size_t shown = static_cast<std::size_t>(shown_rows_ * screen_columns);
  for (std::size_t i = 0; i < shown; ++i) count += !against.shows(i, screen.cells[i]);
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
  // Without background colour erase a clear would leave every cell to be
  // written again: writing only the cells that differ is never dearer.
  if (!capabilities_.background_colour_erase) clear_attribute.reset();

  std::vector<std::uint8_t> scrolls;
  for (std::size_t i = first; i < screen.changes.size() && exact_width_; ++i) {
    if (screen.changes[i].what == screen_change::kind::scroll_up) {
      scrolls.push_back(screen.changes[i].attribute);
    }
  }
  if (scrolls.size() > most_scrolls_that_matter) {
    scrolls.erase(scrolls.begin(), scrolls.end() - most_scrolls_that_matter);
  }
  if (!clear_attribute && scrolls.empty()) return;

  // Replay only when it costs less than drawing the difference cell by cell.
  picture replayed = front_;
  int cost = 0;
  const std::uint8_t clear_to = clear_attribute.value_or(0);
  if (clear_attribute) {
    replayed.cells.fill(cell{' ', clear_to});
    replayed.unknown.reset();
    cost += whole_window_ ? whole_erase_cost : 12 + shown_rows_ * 7;
  }
  if (!scrolls.empty()) cost += scroll_run_cost;
  for (std::uint8_t attribute : scrolls) {
    replayed.shift_up_window(capabilities_.background_colour_erase
                                 ? std::optional<cell>(cell{' ', attribute})
                                 : std::nullopt);
    cost += scroll_cost;
  }
  if (diff_count(replayed, screen) + cost >= diff_count(front_, screen)) return;

  if (clear_attribute) erase_display(clear_to, out);
  if (scrolls.empty()) return;
  out += "\x1b[1;24r";  // homes the cursor
  cursor_ = cursor_place{1, 1, false};
  for (std::uint8_t attribute : scrolls) scroll_up(attribute, out);
  out += "\x1b[r";  // homes the cursor again
  cursor_ = cursor_place{1, 1, false};
}

// Without background colour erase the colours do not matter to the erase:
// every cell is written afterwards.
void renderer::erase_display(std::uint8_t attribute, std::string& out) {
  if (capabilities_.background_colour_erase) set_background(attribute, out);
  if (whole_window_) {
    out += "\x1b[H\x1b[2J";
    cursor_ = cursor_place{1, 1, false};
  } else {
    // Only the program's cells; LF never on the last row, so nothing scrolls.
    out += "\x1b[H";
    for (int row = 1; row <= shown_rows_; ++row) {
      if (row > 1) out += "\r\n";
      out += exact_width_ ? "\x1b[K" : "\x1b[80X";
    }
    cursor_ = cursor_place{shown_rows_, 1, false};
  }
  const std::optional<cell> blank = erased_cell();
  front_.cells.fill(blank.value_or(cell{' ', 0}));
  if (blank) {
    front_.unknown.reset();
  } else {
    front_.unknown.set();
  }
  front_known_ = true;
}

// Inside the scroll region 1 to 24: a line feed on row 24 moves the window up.
void renderer::scroll_up(std::uint8_t attribute, std::string& out) {
  if (capabilities_.background_colour_erase) set_background(attribute, out);
  if (cursor_->row != scroll_rows) {
    out += "\x1b[24H";
    cursor_ = cursor_place{scroll_rows, 1, false};
  }
  out += '\n';
  front_.shift_up_window(erased_cell());
}

// Whether the terminal shows the cells from `first` to `end` as one and the
// same cell, the very one that a shift brings in (all unknown where none is
// brought in): a shift then only moves copies of it and costs its sequence
// on top, so none is looked for. So it is on the first frame after an erase
// and on a cleared row.
bool renderer::shifts_nothing(std::size_t first, std::size_t end,
                              const std::optional<cell>& blank) const {
  for (std::size_t i = first; i < end; ++i) {
    if (blank ? front_.unknown[i] || !(front_.cells[i] == *blank) : !front_.unknown[i]) {
      return false;
    }
  }
  return true;
}

// A row whose cells moved right (typing in insert mode) or left (a deletion)
// by a few cells: inserting or deleting characters moves them on the
// terminal too, instead of rewriting them all. Only the row's own cells move;
// whatever is pushed off its end is written where it belongs by draw_cells.
void renderer::shift_rows(const text_screen& screen, std::string& out) {
  if (!capabilities_.insert_characters && !capabilities_.delete_characters) return;
  // A wider terminal would shift its own cells in and out of the row.
  if (!exact_width_) return;
  const std::optional<cell> blank = erased_cell();
  const bool none_unknown = front_.unknown.none();
  // What `wanted` costs to draw over the cell the terminal shows at `front`.
  auto cost_of = [&](std::size_t front, const cell& wanted) {
    return front_.shows(front, wanted) ? 0 : glyph_size(wanted.character);
  };
  for (int row = 1; row <= shown_rows_; ++row) {
    if (front_.shows_row(row, screen, none_unknown)) continue;
    const std::size_t row_start = static_cast<std::size_t>(index_of(row, 1));
    auto at = [&](int column) { return row_start + static_cast<std::size_t>(column - 1); };
    int first = 1;
    while (first <= last_column && front_.shows(at(first), screen.cells[at(first)])) ++first;
    if (first > last_column) continue;
    if (shifts_nothing(at(first), at(last_column) + 1, blank)) continue;
    int drawing_cost = 0;
    for (int column = first; column <= last_column; ++column) {
      drawing_cost += cost_of(at(column), screen.cells[at(column)]);
    }

    // The cost of each shift: its sequence, then the cells still to draw.
    int best_cost = drawing_cost;
    std::size_t best_count = 0;
    char best_final = 0;
    auto shifted_cost = [&](int count, bool insert) {
      int cost = count == 1 ? 3 : count < 10 ? 4 : 5;  // ESC [ n @
      for (int column = first; column <= last_column; ++column) {
        const cell& wanted = screen.cells[at(column)];
        const int from = insert ? column - count : column + count;  // where the cell was
        const bool moved = insert ? from >= first : from <= last_column;
        if (moved) {
          cost += cost_of(at(from), wanted);
        } else if (!blank || !looks_same(*blank, wanted)) {
          cost += glyph_size(wanted.character);  // the blank left there
        }
      }
      return cost;
    };
    const int most = std::min(longest_shift, last_column - first);
    for (int count = 1; count <= most && best_cost > 3; ++count) {
      if (capabilities_.insert_characters) {
        if (const int cost = shifted_cost(count, true); cost < best_cost) {
          best_cost = cost, best_count = static_cast<std::size_t>(count), best_final = '@';
        }
      }
      if (capabilities_.delete_characters) {
        if (const int cost = shifted_cost(count, false); cost < best_cost) {
          best_cost = cost, best_count = static_cast<std::size_t>(count), best_final = 'P';
        }
      }
    }
    if (best_count == 0) continue;

    move_to(row, first, out);
    out += shift_sequence(static_cast<int>(best_count), best_final);
    front_.shift_row(at(first), at(last_column) + 1, best_count, best_final == '@', blank);
  }
}

void renderer::draw_cells(const text_screen& screen, std::string& out) {
  // Drawing only makes cells known.
  const bool none_unknown = front_.unknown.none();
  for (int row = 1; row <= shown_rows_; ++row) {
    if (front_.shows_row(row, screen, none_unknown)) continue;
    for (int column = 1; column <= last_column; ++column) {
      const int index = index_of(row, column);
      const cell& wanted = screen.cells[index];
      if (front_.shows(index, wanted)) continue;

      // A short run of cells that already look right is cheaper to write
      // again in the current colours than to jump over.
      if (cursor_ && !cursor_->wrap_pending && cursor_->row == row && cursor_->column < column &&
          column - cursor_->column <= 3 && attribute_) {
        int bytes = 0;
        bool rewritable = true;
        for (int c = cursor_->column; c < column; ++c) {
          const cell& between = front_.cells[index_of(row, c)];
          rewritable = rewritable && looks_same(between, cell{between.character, *attribute_});
          bytes += glyph_size(between.character);
        }
        if (rewritable && bytes < 4) {
          for (int c = cursor_->column; c < column; ++c) {
            cell& between = front_.cells[index_of(row, c)];
            append_glyph(out, between.character);
            between.attribute = *attribute_;
          }
          cursor_->column = column;
        }
      }

      move_to(row, column, out);
      set_attribute(wanted.attribute, out);
      append_glyph(out, wanted.character);
      front_.cells[index] = wanted;
      front_.unknown[index] = false;
      cursor_ = column == last_column ? after_last_column(row)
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
  const int row = std::clamp(screen.cursor_row, 1, shown_rows_);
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
  if (capabilities_.true_colour) {
    out += "38;2;";
    append_rgb(out, vga_palette[foreground]);
    out += ";48;2;";
    append_rgb(out, vga_palette[background]);
  } else {
    // 30-37 and 90-97 for the dark and the light colours.
    append_number(out, (foreground >= 8 ? 90 - 8 : 30) + ansi_index_of_pc_colour(foreground));
    out += ';';
    append_number(out, 40 + ansi_index_of_pc_colour(background));
  }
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
    } else if (at.row + 1 == row && column == 1 && row <= shown_rows_) {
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
