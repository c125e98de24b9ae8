#pragma once
// What the console sends to the program's control handler, on a thread of
// its own: Ctrl-C and Ctrl-Break, the window being closed, the user logging
// off. They are only recorded here; the program acts on them where it waits,
// woken by end_event().
namespace tarvik {

// `keyboard_is_console`: the console is read key by key, so Ctrl-C comes as
// a key of its own and a Ctrl-Break becomes the break key. Otherwise both
// end the program as an interrupt from outside does.
void install_console_ends(bool keyboard_is_console);
void remove_console_ends();

// What the control handler does with an end (and a test in its place, as
// Wine sends no control events to a console without a window): the first
// end is kept, the waits woken, a read or write that blocks the main thread
// cut short.
void record_end(int number);
// The ends, in the numbers the POSIX build uses for the same ends (its
// signals): the program's exit status and the file layer tell them apart.
inline constexpr int hangup_end = 1;      // the window closed
inline constexpr int interrupt_end = 2;   // Ctrl-C or Ctrl-Break from outside
inline constexpr int terminate_end = 15;  // a log-off or shut-down
// The end recorded, one of those three; 0 while none came.
int recorded_end();
// A Ctrl-Break typed on the console keyboard, taken once.
bool take_break_key();
// Set (and kept set) once an end is recorded; pulsed by a Ctrl-Break.
void* end_event();

// The program has closed its files: a close handler that waits may let
// the system end the process.
void console_ends_done();

}  // namespace tarvik
