// Arbitrary screen changes (cells, printed runs, clears, scrolls, a line's
// tail moved as by inserting or deleting, the cursor) rendered frame by
// frame into a terminal emulator, for a terminal of any capabilities: after
// every frame the emulator shows each cell's glyph, colours and blink, and
// the cursor where and as the screen has it. With 24-bit colour the colours
// are the PC's exact values; without background colour erase no cell is left
// as the terminal erased it (it would show the terminal's own colours). The
// last frame of a program leaves the cursor shown. Before the first frame the
// emulator holds what an earlier program might leave: text, colours, a scroll
// region, a cursor elsewhere.
//
// The terminal is 80 x 25, or of another size: one of 24 rows shows rows 1
// to 24 alone, and a larger one keeps its own cells beyond the top-left
// 80 x 25 untouched through every frame.
//
// Input: a byte of capabilities (bit 0: no background colour erase, 1: insert
// character, 2: delete character, 3: 24-bit colour; bits 4 to 6 the
// terminal's size), then operations, each an opcode byte and its arguments.
#include <algorithm>
#include <cstdint>
#include <string>

#include "end_to_end/emulator.h"
#include "fuzz_check.h"
#include "support/platform/cp437.h"
#include "support/platform/presenter.h"
#include "support/platform/terminal/renderer.h"

namespace tarvik::fuzz {
namespace {

using testing::emulator;

using testing::palette::ansi_index;
using testing::palette::vga_rgb;

terminal_capabilities capabilities_of(std::uint8_t bits) {
  return {true, (bits & 1) == 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

struct terminal_size {
  int columns, rows;
};

terminal_size size_of(std::uint8_t bits) {
  static constexpr terminal_size sizes[8] = {{80, 25}, {80, 24}, {100, 30}, {81, 26},
                                             {80, 27}, {90, 24}, {80, 25},  {80, 25}};
  return sizes[(bits >> 4) & 7];
}

constexpr int own_colour = 5;  // the terminal's own cells: '#' in magenta

// The terminal's own cells, beyond the program's top-left 80 x 25.
void require_own_cells_kept(const emulator& terminal, const std::string& when) {
  for (int row = 1; row <= terminal.rows(); ++row) {
    for (int column = row > screen_rows ? 1 : screen_columns + 1; column <= terminal.columns();
         ++column) {
      if (terminal.text(row, column) != "#" || terminal.foreground(row, column) != own_colour) {
        fail("the terminal's own cell at row " + std::to_string(row) + " column " +
             std::to_string(column) + " was touched" + when);
      }
    }
  }
}

void require_cells_shown(const emulator& terminal, const text_screen& screen,
                         const terminal_capabilities& capabilities, const std::string& when) {
  const int shown_rows = std::min(terminal.rows(), screen_rows);
  auto background_ok = [&](int row, int column, int colour) {
    return capabilities.true_colour ? terminal.background_rgb(row, column) == vga_rgb[colour]
                                    : terminal.background(row, column) == ansi_index(colour);
  };
  auto foreground_ok = [&](int row, int column, int colour) {
    return capabilities.true_colour ? terminal.foreground_rgb(row, column) == vga_rgb[colour]
                                    : terminal.foreground(row, column) == ansi_index(colour);
  };
  for (int row = 1; row <= shown_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const cell& wanted = screen.at(row, column);
      const char* wrong = nullptr;
      if (terminal.text(row, column) != testing::utf8_of(cp437_to_unicode(wanted.character))) {
        wrong = "glyph";
      } else if (!capabilities.background_colour_erase && terminal.erased(row, column)) {
        wrong = "erased cell (no background colour erase)";
      } else if (!background_ok(row, column, (wanted.attribute >> 4) & 7)) {
        wrong = "background";
      } else if (wanted.character != ' ' && wanted.character != 0) {
        // A blank shows neither its foreground nor blink.
        if (!foreground_ok(row, column, wanted.attribute & 15)) {
          wrong = "foreground";
        } else if (terminal.blink(row, column) != ((wanted.attribute & 0x80) != 0)) {
          wrong = "blink";
        }
      }
      if (wrong) {
        fail(std::string("wrong ") + wrong + " at row " + std::to_string(row) + " column " +
             std::to_string(column) + when + ": shows " + shown(terminal.text(row, column)) +
             " for code " + std::to_string(wanted.character) + ", attribute " +
             std::to_string(wanted.attribute));
      }
    }
  }
}

void require_shown(const emulator& terminal, const text_screen& screen,
                   const terminal_capabilities& capabilities, int frame) {
  const std::string when = " after frame " + std::to_string(frame);
  require_cells_shown(terminal, screen, capabilities, when);
  require_own_cells_kept(terminal, when);
  if (terminal.cursor_visible() != (screen.cursor != cursor_shape::hidden)) {
    fail("cursor visibility" + when);
  }
  if (screen.cursor == cursor_shape::hidden) return;
  if (terminal.cursor_row() != std::min(screen.cursor_row, terminal.rows()) ||
      terminal.cursor_column() != std::min(screen.cursor_column, screen_columns)) {
    fail("cursor at " + std::to_string(terminal.cursor_row()) + "," +
         std::to_string(terminal.cursor_column()) + " instead of " +
         std::to_string(screen.cursor_row) + "," + std::to_string(screen.cursor_column) + when);
  }
  const int shape = screen.cursor == cursor_shape::underline ? VTERM_PROP_CURSORSHAPE_UNDERLINE
                                                             : VTERM_PROP_CURSORSHAPE_BLOCK;
  if (terminal.cursor_shape() != shape) fail("cursor shape" + when);
  if (terminal.cursor_blinks()) fail("a blinking cursor" + when);
}

// Mostly the few attributes programs use; now and then any byte.
std::uint8_t attribute(byte_reader& input) {
  static constexpr std::uint8_t palette[4] = {0x07, 0x0E, 0x1A, 0x94};
  const std::uint8_t b = input.byte();
  return (b & 3) == 0 ? input.byte() : palette[b >> 6];
}

void scroll_window(text_screen& screen, std::uint8_t blank) {
  std::copy(screen.cells.begin() + screen_columns,
            screen.cells.begin() + scroll_rows * screen_columns, screen.cells.begin());
  for (int column = 1; column <= screen_columns; ++column) {
    screen.at(scroll_rows, column) = {' ', blank};
  }
  screen.changes.push_back({screen_change::kind::scroll_up, blank});
}

// A line's tail moved by `count` cells, as typing in insert mode (right) or
// a deletion (left) moves it, across row ends as a long line wraps.
void shift_tail(text_screen& screen, byte_reader& input) {
  const std::uint8_t colours = attribute(input);
  const int first =
      (input.pick(1, screen_rows) - 1) * screen_columns + input.pick(0, screen_columns - 1);
  const int length = std::min(input.pick(1, 200), screen_rows * screen_columns - first);
  const int count = std::min(input.pick(1, 20), length);
  const auto begin = screen.cells.begin() + first, end = begin + length;
  if (input.byte() & 1) {
    std::copy_backward(begin, end - count, end);
    for (int n = 0; n < count; ++n) begin[n] = {input.byte(), colours};
  } else {
    std::copy(begin + count, end, begin);
    std::fill(end - count, end, cell{' ', colours});
  }
}

void run(byte_reader& input) {
  const std::uint8_t setup = input.byte();
  const terminal_capabilities capabilities = capabilities_of(setup);
  const terminal_size size = size_of(setup);
  emulator terminal(size.rows, size.columns);
  terminal.feed("\x1b[35m");
  for (int row = 1; row <= size.rows; ++row) {
    const int from = row > screen_rows ? 1 : screen_columns + 1;
    if (from > size.columns) continue;
    terminal.feed("\x1b[" + std::to_string(row) + ";" + std::to_string(from) + "H" +
                  std::string(static_cast<std::size_t>(size.columns - from + 1), '#'));
  }
  terminal.feed(
      "\x1b[0m\x1b[Hleft by an earlier program\x1b[7m reversed\x1b[3;9r\x1b[5;5H\x1b[4 q");
  text_screen screen;
  renderer painter(capabilities);
  painter.fit_to(screen_area_in(window_size{size.columns, size.rows}));
  int frames = 0;
  auto render = [&] {
    terminal.feed(painter.frame(screen));
    screen.changes.clear();
    require_shown(terminal, screen, capabilities, ++frames);
  };

  while (!input.empty()) {
    switch (input.byte() % 14) {
      case 0: {
        const std::uint8_t blank = attribute(input);
        screen.cells.fill(cell{' ', blank});
        screen.changes.push_back({screen_change::kind::clear, blank});
        break;
      }
      case 1: {
        const std::uint8_t blank = attribute(input);
        for (int n = input.pick(1, 30); n > 0; --n) scroll_window(screen, blank);
        break;
      }
      case 2:
      case 3:
      case 4: {  // a printed run, wrapping at the row's end
        const std::uint8_t colours = attribute(input);
        int row = input.pick(1, screen_rows);
        int column = input.pick(1, screen_columns);
        const std::string_view text = input.take(input.pick(1, 100));
        for (char c : text) {
          screen.at(row, column) = {static_cast<std::uint8_t>(c), colours};
          if (++column > screen_columns) {
            column = 1;
            row = row % screen_rows + 1;
          }
        }
        break;
      }
      case 5: {
        const int row = input.pick(1, screen_rows);
        const int column = input.pick(1, screen_columns);
        const std::uint8_t character = input.byte();
        screen.at(row, column) = {character, input.byte()};
        break;
      }
      case 6:
      case 7: {
        static constexpr cursor_shape shapes[] = {cursor_shape::hidden, cursor_shape::underline,
                                                  cursor_shape::half_block};
        screen.cursor = shapes[input.byte() % 3];
        screen.cursor_row = input.pick(1, screen_rows);
        screen.cursor_column = input.pick(1, screen_columns + 1);
        break;
      }
      case 8:
        if (input.byte() < 16) painter.invalidate();  // as after a resize
        break;
      case 9:
      case 10:
        shift_tail(screen, input);
        break;
      default:
        render();
        break;
    }
  }
  render();
  // More changes, then the last frame: the screen shown, the cursor visible
  // where the screen has it, whatever its shape was.
  screen.at(1, 1) = {'Z', 0x1A};
  scroll_window(screen, 0x07);
  terminal.feed(painter.finish(screen));
  require_cells_shown(terminal, screen, capabilities, " after the last frame");
  require_own_cells_kept(terminal, " after the last frame");
  if (!terminal.cursor_visible()) fail("the cursor stays hidden after the last frame");
  if (terminal.cursor_row() != std::min(screen.cursor_row, terminal.rows()) ||
      terminal.cursor_column() != std::min(screen.cursor_column, screen_columns)) {
    fail("the cursor is not where the screen has it after the last frame");
  }
  if (terminal.used_alternate_screen()) fail("the alternate screen was used");
}

}  // namespace
}  // namespace tarvik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvik::fuzz::byte_reader input(data, size);
  tarvik::fuzz::run(input);
  return 0;
}
