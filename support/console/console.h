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
class host_files;
class waiter;

struct console_state {
  text_screen screen;  // its cursor row and column are the output position
  int foreground = 7;
  int background = 0;
  std::uint8_t text_attribute = 0x07;
  bool function_key_labels = false;  // row 25 shows the key labels (Ctrl-T)
};

// What a run works through; none of it is owned here.
struct run_devices {
  display* screen_out = nullptr;
  keyboard* keys = nullptr;
  clock_source* clock = nullptr;
  host_files* files = nullptr;
  waiter* waits = nullptr;
  // Noted at start: whether the standard input and output are the console.
  bool stdin_is_console = false;
  bool stdout_is_console = false;
};

// What one run keeps, as far as the console knows it: the devices and the
// console's own state, which starts with colours 7 on 0 and a blank screen.
// The run-time object (support/runtime/run_time.h) is one of these with the
// open file table added. run_time_scope installs it for a run; every
// operation works on the one installed.
struct console_run_time {
  run_devices devices;
  console_state console;
};
// The installed run-time; std::logic_error when there is none.
console_run_time& installed_run_time();
bool run_time_installed();
// For run_time_scope alone: installs `run_time` (nullptr: none) and returns
// the one it replaces.
console_run_time* install_run_time(console_run_time* run_time);

// The installed run's parts. A device that is missing is a std::logic_error.
run_devices& the_devices();
console_state& the_console();
display& the_display();
keyboard& the_keyboard();
clock_source& the_clock();
waiter& the_waiter();

// A signal that ends the program where it waits. SIGINT is the break key
// only when the keys are lines typed at a terminal in its own line mode,
// where Ctrl-C arrives as that signal; anywhere else it comes from outside
// and ends the program as the other signals do.
[[noreturn]] void end_on_signal(int signal_number);
// Whether the signal is that break key. Taking it as the key forgets it, so
// that it no longer ends the waits after it.
bool take_break_signal(int signal_number);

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
// end_line on the screen alone: the Enter of a line the terminal echoed itself.
void end_echoed_line();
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

// Shows the screen as it stands (before every wait and at the end); its
// changes, shown, are forgotten here and nowhere else.
void present_screen();

}  // namespace tarvik
