// The waits that the portable line input and plain output
// (support/platform/host/) ask of signals.h, on Windows: the recorded ends
// come from the console's control handler. A blocking read of a pipe needs
// no wait before it: the handler cuts it short (CancelSynchronousIo).
#include "support/platform/host/signals.h"
#include "support/platform/windows/console_ends.h"

namespace tarvik {

void install_signal_recording() {}
void restore_signal_handling() {}

int recorded_signal() { return recorded_end(); }
bool take_resize() { return false; }
int signal_wake_fd() { return -1; }
void drain_signal_wake() {}

bool wait_readable(int, int) { return recorded_end() == 0; }

}  // namespace tarvik
