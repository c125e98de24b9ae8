#include "support/console/console.h"

#include <algorithm>
#include <csignal>
#include <stdexcept>

#include "support/console/number_text.h"
#include "support/errors/run_time_error.h"
#include "support/platform/clock.h"
#include "support/platform/keyboard.h"
#include "support/platform/text_screen.h"
#include "support/platform/waiter.h"

namespace tarvik {
namespace {

// Borrowed pointers, both null until a run is installed; nothing here frees them.
console_parts installed;

template <typename device>
device& present_or_thrown(device* in_use, const char* what) {
  if (in_use == nullptr) throw std::logic_error(what);
  return *in_use;
}

// Both rows are inclusive. No screen change is recorded here, so a caller whose blanking belongs
// to a clear or a scroll adds that entry itself.
void blank_rows(int first, int last, std::uint8_t attribute) {
  console_state& console = the_console();
  for (int row = first; row <= last; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      console.screen.at(row, column) = cell{' ', attribute};
    }
  }
}

// Whether anything looks at the cells (see display::shows_cells); a run
// without a display yet keeps them, as a test may read them.
bool cells_shown() {
  const display* screen_out = the_devices().screen_out;
  return screen_out == nullptr || screen_out->shows_cells();
}

// The screen's own line move: a wrap, the fitting rule, or a line end. Where
// nothing looks at the cells, only the output position moves.
void advance_line() {
  console_state& console = the_console();
  text_screen& screen = console.screen;
  screen.cursor_column = 1;
  if (screen.cursor_row < scroll_rows) {
    ++screen.cursor_row;
    return;
  }
  if (!cells_shown()) return;
  std::copy(screen.cells.begin() + screen_columns,
            screen.cells.begin() + scroll_rows * screen_columns, screen.cells.begin());
  blank_rows(scroll_rows, scroll_rows, console.text_attribute);
  screen.changes.push_back({screen_change::kind::scroll_up, console.text_attribute});
}

// Ten keys of eight cells each: the key number, then its label (none of the
// keys carries a text here) in reverse video, so the row reads as a key strip.
void draw_function_key_row() {
  console_state& console = the_console();
  const std::uint8_t number_attribute = console.text_attribute;
  // Swaps the three-bit foreground and background and drops the bright and blink bits: 0x1E gives
  // 0x61.
  const std::uint8_t label_attribute = static_cast<std::uint8_t>(((number_attribute & 0x07) << 4) |
                                                                 ((number_attribute >> 4) & 0x07));
  for (int column = 1; column <= screen_columns; ++column) {
    const int slot = (column - 1) / 8;
    const int within = (column - 1) % 8;
    cell c{' ', label_attribute};
    const int key_number = slot + 1;
    // Column 9 is slot 1, offset 0, and shows 2. Key 10 needs two cells, columns 73 and 74. The
    // last cell of each slot keeps the normal colours as a gap between labels.
    if (key_number < 10 && within == 0) {
      c = cell{static_cast<std::uint8_t>('0' + key_number), number_attribute};
    } else if (key_number == 10 && within <= 1) {
      c = cell{static_cast<std::uint8_t>(within == 0 ? '1' : '0'), number_attribute};
    } else if (within == 7) {
      c = cell{' ', number_attribute};
    }
    console.screen.at(screen_rows, column) = c;
  }
}

// The wrap is put off until a character needs it: after column 80 the cursor rests at 81. So 80
// characters followed by a line end take one row, not two. Control codes are stored as cells like
// other characters, not acted on.
void put_character(char character) {
  console_state& console = the_console();
  text_screen& screen = console.screen;
  if (screen.cursor_column > screen_columns) advance_line();
  screen.at(screen.cursor_row, screen.cursor_column) =
      cell{static_cast<std::uint8_t>(character), console.text_attribute};
  ++screen.cursor_column;
}

// Where nothing shows the cells, only the output position moves.
void move_over(std::string_view text) {
  text_screen& screen = the_console().screen;
  for (std::size_t left = text.size(); left > 0;) {
    if (screen.cursor_column > screen_columns) advance_line();
    const std::size_t step =
        std::min(left, static_cast<std::size_t>(screen_columns + 1 - screen.cursor_column));
    screen.cursor_column += static_cast<int>(step);
    left -= step;
  }
}

}  // namespace

// The caller keeps the returned parts and installs them again to restore the earlier run.
console_parts install_console_parts(console_parts parts) {
  const console_parts previous = installed;
  installed = parts;
  return previous;
}

run_devices& the_devices() { return present_or_thrown(installed.devices, "no run-time installed"); }
console_state& the_console() {
  return present_or_thrown(installed.console, "no run-time installed");
}
display& the_display() { return present_or_thrown(the_devices().screen_out, "no display in use"); }
keyboard& the_keyboard() { return present_or_thrown(the_devices().keys, "no keyboard in use"); }
clock_source& the_clock() { return present_or_thrown(the_devices().clock, "no clock in use"); }
waiter& the_waiter() { return present_or_thrown(the_devices().waits, "no waiter in use"); }

bool take_break_signal(int signal_number) {
  run_devices& devices = the_devices();
  // The keyboard is asked last, so a signal other than SIGINT, or input that is not the console,
  // needs no keyboard installed.
  if (signal_number != SIGINT || !devices.stdin_is_console || !the_keyboard().delivers_lines())
    return false;
  // The waiter is optional, so the pointer is tested here instead of calling the_waiter, which
  // would throw.
  if (devices.waits != nullptr) devices.waits->forget_break_signal();
  return true;
}

void end_on_signal(int signal_number) {
  // break_end throws, so signal_end is reached only for a signal that was not taken as the break
  // key.
  if (take_break_signal(signal_number)) break_end();
  signal_end(signal_number);
}

void clear_screen() {
  console_state& console = the_console();
  console.screen.cursor_row = 1;
  console.screen.cursor_column = 1;
  if (!cells_shown()) return;
  blank_rows(1, screen_rows, console.text_attribute);
  console.screen.changes.push_back({screen_change::kind::clear, console.text_attribute});
  if (console.function_key_labels) draw_function_key_row();
}

void toggle_function_key_labels() {
  console_state& console = the_console();
  console.function_key_labels = !console.function_key_labels;
  if (console.function_key_labels) {
    draw_function_key_row();
  } else {
    blank_rows(screen_rows, screen_rows, console.text_attribute);
  }
}

void set_colours(int foreground) { set_colours(foreground, the_console().background); }

void set_colours(int foreground, int background) {
  console_state& console = the_console();
  // Checked before anything is stored, so a refused call leaves the colours as they were.
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    raise_error(run_time_error::illegal_function_call);
  console.foreground = foreground;
  console.background = background;
  // Foreground 16 to 31 is 0 to 15 with the blink bit, and backgrounds 8 to 15 look like 0 to 7.
  // Foreground 30 on 9 gives 14 + 16 + 128 = 158, while the background field keeps 9.
  console.text_attribute = static_cast<std::uint8_t>((foreground % 16) + 16 * (background % 8) +
                                                     (foreground >= 16 ? 128 : 0));
}

// Mode 0 is the only mode, and the console never leaves it.
void select_text_screen(int mode) {
  if (mode != 0) raise_error(run_time_error::illegal_function_call);
}

void write_text(std::string_view text) {
  write_cells(text);
  the_display().text_written(text);
}

void write_cells(std::string_view text) {
  if (!cells_shown()) return move_over(text);
  for (char character : text) put_character(character);
}

void echo_entered_line(std::string_view line) { the_display().text_written(line); }

void end_line() {
  advance_line();
  the_display().line_ended();
}

void end_echoed_line() { advance_line(); }

void print_text(std::string_view text, line_end end) {
  console_state& console = the_console();
  const int column = console.screen.cursor_column;
  // Text that would pass the row's end starts on the next row, unless the
  // row is still empty.
  const int room = screen_columns + 1 - column;
  if (static_cast<int>(text.size()) > room && column != 1) advance_line();
  write_text(text);
  if (end == line_end::yes) end_line();
}

void print_number(float value, line_end end) { print_text(number_text(value) + " ", end); }

// Only "d" is ever played: D of octave 4 as a quarter note at tempo 120,
// seven eighths tone and one eighth silence. On the tone clock's 582.6 ticks
// a second that is 262 ticks (450 ms) and 37 ticks (64 ms): 513 ms in all.
constexpr int note_tone_ticks = 262;
constexpr int note_silence_ticks = 37;
constexpr double tone_clock_ticks_per_second = 582.6;
// 299 ticks come to about 513.2 ms, and the cast drops the fraction.
constexpr int note_milliseconds =
    static_cast<int>((note_tone_ticks + note_silence_ticks) * 1000 / tone_clock_ticks_per_second);
static_assert(note_milliseconds == 513);

// The terminal bell stands in for the tone.
void play_notes(std::string_view notes) {
  if (notes.empty()) return;
  // Shown before the pause, so that the screen is up to date while the program waits.
  present_screen();
  the_display().bell();
  the_clock().pause_milliseconds(note_milliseconds);
}

void ring_bell() { the_display().bell(); }

void set_cursor_shape(cursor_shape shape) { the_console().screen.cursor = shape; }

// Out-of-range positions are moved to the nearest allowed one, not refused. Column 81 is allowed
// so that a position saved after a full row can be set again with its wrap still pending.
void set_output_position(int row, int column) {
  console_state& console = the_console();
  console.screen.cursor_row = std::clamp(row, 1, scroll_rows);
  console.screen.cursor_column = std::clamp(column, 1, screen_columns + 1);
}

output_position_t output_position() {
  console_state& console = the_console();
  return {console.screen.cursor_row, console.screen.cursor_column};
}

void present_screen() {
  text_screen& screen = the_console().screen;
  the_display().present(screen);
  // Cleared after the display has had them; clearing first would lose the scrolls and clears it is
  // to show.
  screen.changes.clear();
}

}  // namespace tarvik
