// Arbitrary key sequences through the line editor, line after line, on the
// console over a scripted keyboard and a memory display. Whenever the editor
// waits for a key, the cursor is visible on rows 1 to 24 and stands within
// 255 cells of where the line began. A line that comes back holds at most 255
// characters and stands on the screen where it was typed, in the text colours;
// behind it are blanks or what was there before; nothing before it changed.
// The input ends with a key that ends the program or with the end of the keys.
//
// Input: a byte of colours and start row, then keys. A key byte's top three
// bits: 0-3 a character (the next byte is its code), 4 an extended key, 5 a
// pause (the keys after it are not typed ahead), 6 Enter or now and then
// Ctrl-Break or a signal, 7 a paste of up to 32 characters.
#include <array>
#include <cstdint>
#include <string>

#include "fakes/fixed_clock.h"
#include "fakes/memory_display.h"
#include "fakes/scripted_keyboard.h"
#include "fakes/test_run.h"
#include "fuzz_check.h"
#include "support/console/console.h"
#include "support/errors/run_time_error.h"
#include "support/line_editor/edit_line.h"
#include "support/line_editor/line_state.h"
#include "support/runtime/run_time.h"

namespace tarvik::fuzz {
namespace {

struct line_start {
  int row;
  int column;
};

// The cell index of a place, counted from where the line began.
long index_of(line_start start, int scrolls, int row, int column) {
  return static_cast<long>(row - (start.row - scrolls)) * screen_columns + (column - 1) -
         (start.column - 1);
}

class watching_display : public testing::memory_display {
 public:
  void present(const text_screen& screen) override {
    for (const screen_change& change : screen.changes) {
      scrolls += change.what == screen_change::kind::scroll_up;
    }
    if (editing) {
      if (screen.cursor == cursor_shape::hidden) {
        fail("the cursor is hidden while a key is awaited");
      }
      if (screen.cursor_row < 1 || screen.cursor_row > scroll_rows) {
        fail("the cursor waits on row " + std::to_string(screen.cursor_row));
      }
      if (screen.cursor_column < 1 || screen.cursor_column > screen_columns + 1) {
        fail("the cursor waits in column " + std::to_string(screen.cursor_column));
      }
      last_index = index_of(start, scrolls, screen.cursor_row, screen.cursor_column);
      if (last_index < 0 || last_index > static_cast<long>(line_limit)) {
        fail("the cursor waits " + std::to_string(last_index) + " cells from the line's start");
      }
    }
    memory_display::present(screen);
  }

  bool editing = false;
  line_start start{1, 1};
  int scrolls = 0;  // since the line began
  long last_index = 0;
};

void script_keys(byte_reader& input, testing::scripted_keyboard& keys) {
  while (!input.empty()) {
    const std::uint8_t b = input.byte();
    switch (b >> 5) {
      case 0:
      case 1:
      case 2:
      case 3:
        keys.press(key::character(input.byte()));
        break;
      case 4: {
        const auto e =
            static_cast<extended_key>(input.byte() % (static_cast<int>(extended_key::other) + 1));
        keys.press(key::special(e, e == extended_key::alt ? input.byte() : 0));
        break;
      }
      case 5:
        keys.pause();
        break;
      case 6:
        if ((b & 31) == 0) {
          keys.press(key{key_kind::ctrl_break});
        } else if ((b & 31) == 1) {
          keys.press(key{key_kind::signal, 15});
        } else {
          keys.press(key::character(13));
        }
        break;
      default:
        keys.type(input.take((b & 31) + 1));
        break;
    }
  }
}

// The screen as it stood when the line began, seen after `scrolls` scrolls.
cell before_scrolls(const text_screen& before, int scrolls, int row, int column,
                    std::uint8_t blank) {
  if (row + scrolls > scroll_rows) return cell{' ', blank};
  return before.at(row + scrolls, column);
}

void check_line(const std::string& line, const text_screen& before, line_start start, int scrolls,
                long last_index) {
  if (line.size() > line_limit) fail("a line of " + std::to_string(line.size()) + " characters");
  if (last_index > static_cast<long>(line.size())) {
    fail("Enter came with the cursor behind the line");
  }
  if (start.row - scrolls < 1) fail("the line's start scrolled off the screen");
  const std::uint8_t colours = the_console().text_attribute;
  const text_screen& now = the_console().screen;
  for (int row = 1; row <= scroll_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const long index = index_of(start, scrolls, row, column);
      const cell shown_cell = now.at(row, column);
      const cell old = before_scrolls(before, scrolls, row, column, colours);
      const char* wrong = nullptr;
      if (index >= 0 && index < static_cast<long>(line.size())) {
        if (!(shown_cell == cell{static_cast<std::uint8_t>(line[index]), colours})) {
          wrong = "the line is not shown";
        }
      } else if (index >= 0 && index < static_cast<long>(line_limit) + 1) {
        if (!(shown_cell == old) && !(shown_cell == cell{' ', colours})) {
          wrong = "neither a blank nor the old cell behind the line";
        }
      } else if (!(shown_cell == old)) {
        wrong = "a cell outside the line changed";
      }
      if (wrong) {
        fail(std::string(wrong) + " at row " + std::to_string(row) + " column " +
             std::to_string(column) + "; the line: " + shown(line));
      }
    }
  }
}

void run(byte_reader& input) {
  watching_display display;
  testing::scripted_keyboard keys;
  testing::fixed_clock clock;
  run_time session(testing::console_devices(display, keys, clock));
  run_time_scope installed(session);
  clear_screen();

  const std::uint8_t setting = input.byte();
  set_colours(setting & 15, (setting >> 4) & 7);
  set_output_position(1 + input.byte() % scroll_rows, 1);
  std::size_t prompt_length = input.byte() % 100;
  script_keys(input, keys);

  for (;;) {
    write_text(std::string(prompt_length, '?'));
    display.editing = false;
    present_screen();
    const text_screen before = the_console().screen;
    display.start = {output_position().row, output_position().column};
    display.scrolls = 0;
    display.last_index = 0;
    display.editing = true;
    std::string line;
    try {
      line = edit_line();
    } catch (const program_end& end) {
      const bool expected =
          end.kind == end_kind::break_key ||
          (end.kind == end_kind::signal && end.signal_number == 15) ||
          (end.kind == end_kind::error &&
           end.error_number == error_number(run_time_error::input_past_end_of_file));
      if (!expected) fail("the editor ended the program unexpectedly");
      return;
    }
    display.editing = false;
    int scrolls = display.scrolls;
    for (const screen_change& change : the_console().screen.changes) {
      scrolls += change.what == screen_change::kind::scroll_up;
    }
    check_line(line, before, display.start, scrolls, display.last_index);
    end_line();
    prompt_length = line.size() % 90;
  }
}

}  // namespace
}  // namespace tarvik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvik::fuzz::byte_reader input(data, size);
  tarvik::fuzz::run(input);
  return 0;
}
