#pragma once
// The console: one 80 x 25 colour text screen with a single output position,
// and the keyboard. Program-wide state, as the programs expect of a console.
#include <cstdint>
#include <functional>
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

// What a run works through; none of it is owned here. The host's start
// fills it in (support/runtime/posix_program.cpp or windows_program.cpp), a
// test with its fakes.
struct run_devices {
  display* screen_out = nullptr;
  keyboard* keys = nullptr;
  clock_source* clock = nullptr;
  host_files* files = nullptr;
  // Where the waits of the run end early (a signal, the break key); none
  // for a run that no signal reaches (a test's).
  waiter* waits = nullptr;
  // Noted at start: whether the standard input and output are the console.
  bool stdin_is_console = false;
  bool stdout_is_console = false;
  // Where an error end whose standard output is not a console also writes
  // one line, "tarvgen: File not found (error 53)", for a script that threw
  // the output away; none where that line would land in the output's file.
  std::function<void(std::string_view)> error_line = nullptr;
};

// The console's part of a run: its devices and the console's own state,
// which starts with colours 7 on 0 and a blank screen. The run-time object
// (support/runtime/run_time.h) holds them; run_time_scope installs them for
// a run, and every operation works on the ones installed.
struct console_parts {
  run_devices* devices = nullptr;
  console_state* console = nullptr;
};
// For run_time_scope alone: installs `parts` (none: both nullptr) and
// returns the ones it replaces.
console_parts install_console_parts(console_parts parts);

// The installed run's parts. A part or device that is missing is a
// std::logic_error.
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
// Whether a print item ends its line.
enum class line_end { no, yes };
void print_text(std::string_view text, line_end end);
void print_number(float value, line_end end);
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
