#pragma once
// Turns the cell screen into the bytes that make a terminal show it. Pure: it
// keeps what the terminal shows (the front buffer, the colours, the cursor) and
// gives back the bytes of one frame; writing them is the caller's job.
#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "support/platform/screen_device.h"
#include "support/platform/terminal/terminal_capabilities.h"
#include "support/platform/text_screen.h"

namespace tarvik {

class renderer {
 public:
  // What the terminal has beyond the sequences every terminal takes: without
  // background colour erase, erased cells are written as blanks; with insert
  // and delete character, a line's tail is moved rather than rewritten; with
  // 24-bit colour, the PC colours are sent as their exact values. The
  // default gives the output for an xterm-like terminal with none of the extras.
  explicit renderer(terminal_capabilities capabilities = {}) : capabilities_(capabilities) {}

  // The bytes that bring the terminal from what it shows to `screen`: the
  // recorded clears and scrolls when they save bytes, then the cells that
  // differ, then the cursor. Empty when nothing visible changed. The caller
  // forgets `screen.changes` afterwards.
  std::string frame(const text_screen& screen);

  // The terminal's picture is unknown (a resize, a notice): the next frame
  // erases and repaints everything.
  void invalidate();

  // Where the screen goes in the terminal (the default: the whole of one of
  // 80 x 25). Only the area's cells are the program's: rows 1 to 24 alone
  // where it has 24 rows; a larger terminal keeps its own cells around them,
  // untouched by clears and scrolls. A change invalidates the picture.
  void fit_to(const screen_area& area);

  // The last frame of a program: `screen` shown, the cursor visible at its
  // position in the terminal's own shape, colours reset. No alternate screen
  // to leave, so the picture stays.
  std::string finish(const text_screen& screen);

  // A notice in place of the screen (a terminal too small for it): the
  // terminal erased, the cursor hidden, `lines` at their places. The next
  // frame repaints everything.
  std::string notice(std::span<const placed_text> lines);

  // Colours and cursor back to the terminal's defaults, leaving the picture.
  static std::string reset_modes();

 private:
  struct cursor_place {
    int row = 1;
    int column = 1;
    // The last column was just written: the terminal waits to wrap, so the
    // next glyph must not follow without a move.
    bool wrap_pending = false;
  };

  // What the terminal shows, cell by cell. A cell the terminal erased
  // without background colour erase shows the terminal's own colours, which
  // are not known: it is `unknown` until written.
  struct picture {
    std::array<cell, screen_columns * screen_rows> cells{};
    std::bitset<screen_columns * screen_rows> unknown;

    bool shows(std::size_t index, const cell& wanted) const;
    bool shows_row(int row, const text_screen& screen, bool none_unknown) const;
    void shift_up_window(std::optional<cell> blank);
    void shift_row(std::size_t first, std::size_t end, std::size_t count, bool insert,
                   std::optional<cell> blank);
  };

  void replay_changes(const text_screen& screen, std::string& out);
  void erase_display(std::uint8_t attribute, std::string& out);
  void scroll_up(std::uint8_t attribute, std::string& out);
  void shift_rows(const text_screen& screen, std::string& out);
  void draw_cells(const text_screen& screen, std::string& out);
  void draw_cursor(const text_screen& screen, std::string& out);
  void set_attribute(std::uint8_t attribute, std::string& out);
  void set_background(std::uint8_t attribute, std::string& out);
  void move_to(int row, int column, std::string& out);
  // The blank the terminal leaves where it erases (a clear, a scroll, an
  // insert or delete): in the current background, or unknown.
  std::optional<cell> erased_cell() const;
  bool shifts_nothing(std::size_t first, std::size_t end, const std::optional<cell>& blank) const;
  int diff_count(const picture& against, const text_screen& screen) const;
  // Cursor place after a glyph in the last column: a terminal 80 wide waits
  // to wrap there; a wider one has moved on into its own cells.
  std::optional<cursor_place> after_last_column(int row) const;

  // The rows of the screen the terminal shows: 25, or 24.
  int shown_rows_ = screen_rows;
  // The terminal is exactly the program's cells: one erase of the display
  // clears them.
  bool whole_window_ = true;
  // Exactly 80 wide: the scroll region's rows are the program's, and
  // inserting or deleting characters moves the program's cells alone.
  bool exact_width_ = true;

  terminal_capabilities capabilities_;
  picture front_;
  bool front_known_ = false;
  std::optional<std::uint8_t> attribute_;  // the colours last sent
  std::optional<cursor_place> cursor_;     // where the terminal's cursor is
  std::optional<bool> cursor_visible_;
  std::optional<cursor_shape> shape_;  // the DECSCUSR shape last sent
};

}  // namespace tarvik
