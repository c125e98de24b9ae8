#pragma once
// The console: one 80 x 25 colour text screen with a single output position,
// and the keyboard. Program-wide state, as the programs expect of a console.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/platform/text_screen.h"

namespace tarvik {

class display;
class keyboard;
class clock_source;
class waiter;

struct console_state {
  text_screen screen;  // its cursor row and column are the output position
  int foreground = 7;
  int background = 0;
  std::uint8_t text_attribute = 0x07;
  bool function_key_labels = false;  // row 25 shows the key labels (Ctrl-T)
  // Noted at start: whether the standard input and output are the console.
  bool stdin_is_console = false;
  bool stdout_is_console = false;
};

// The devices the console works through; set by run_program and by tests.
void use_console_devices(display& screen_out, keyboard& keys, clock_source& clock);
display& the_display();
keyboard& the_keyboard();
clock_source& the_clock();
void use_waiter(waiter& waits);
waiter& the_waiter();

console_state& the_console();
// Program start: colours 7 on 0; screen contents and position as found.
void reset_console_colours();

// --- Operations the programs call ---------------------------------------
void clear_screen();
void set_colours(int foreground);
void set_colours(int foreground, int background);
void select_text_screen(int mode);
void write_text(std::string_view text);
// write_text on the screen alone: the line editor's echo, which reaches a
// plain-text output once, as the finished line (echo_entered_line).
void write_cells(std::string_view text);
void echo_entered_line(std::string_view line);
void end_line();
void print_text(std::string_view text, bool line_end);
void print_number(float value, bool line_end);
void play_notes(std::string_view notes);
void ring_bell();
void set_cursor_shape(cursor_shape shape);
void set_output_position(int row, int column);

struct output_position_t {
  int row;
  int column;
};
output_position_t output_position();

// Ctrl-T: row 25 shows the function-key labels, or blanks again.
void toggle_function_key_labels();

// Shows the screen as it stands (before every wait and at the end).
void present_screen();

}  // namespace tarvik
