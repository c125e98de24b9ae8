#pragma once
// SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGWINCH, SIGTSTP and SIGCONT are only recorded by their
// handlers; the program acts on them where it waits, and a self-pipe wakes a
// blocked poll() (posix_waiter.h). Of the four that end the program, one
// ignored at start stays ignored, as under nohup. SIGPIPE and SIGXFSZ are
// ignored, so that such writes fail instead.
namespace tarvik {

// Installs the recording handlers (without SA_RESTART) and keeps the old ones;
// leaves a signal that is ignored ignored.
void install_signal_recording();
// Puts back the handlers found at start.
void restore_signal_handling();

// SIGHUP, SIGTERM, SIGINT or SIGQUIT, the first that arrived, or 0.
int recorded_signal();
// A recorded SIGINT was the break key: forgotten (another signal stays).
void forget_interrupt();
// Whether the terminal was resized since the last call.
bool take_resize_signal();
// A stop from outside (SIGTSTP) arrived since the last call.
bool take_stop_request();
// The program was continued (SIGCONT) since the last call.
bool take_continued();
// Stops the program as SIGTSTP's own action does; returns once continued.
void stop_this_process();
// Readable after any recorded signal; drain it with drain_signal_wake().
int signal_wake_fd();
void drain_signal_wake();

}  // namespace tarvik
