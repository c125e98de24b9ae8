#include "support/platform/windows/console_ends.h"

#include <windows.h>

#include <atomic>

namespace tarvik {
namespace {

std::atomic<int> ending{0};
std::atomic<bool> break_typed{false};
std::atomic<bool> break_is_key{false};
HANDLE wake = nullptr;      // manual reset: an end stays visible to every wait
HANDLE finished = nullptr;  // set when the files are closed
HANDLE main_thread = nullptr;
bool installed = false;

// The system ends the process a few seconds after a close or log-off
// handler returns, or when it gives up waiting for one; files must be
// closed before that.
constexpr DWORD longest_close_wait_ms = 4500;

BOOL WINAPI on_control(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      // Typed Ctrl-C is a key while the keyboard is read key by key; an event
      // comes only from outside then.
      record_end(interrupt_end);
      return TRUE;
    case CTRL_BREAK_EVENT:
      if (break_is_key) {
        break_typed = true;
        SetEvent(wake);
        return TRUE;
      }
      record_end(interrupt_end);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      record_end(hangup_end);
      break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      record_end(terminate_end);
      break;
    default:
      return FALSE;
  }
  // Returning lets the system end the process at once: hold it until the
  // program has closed its files and exits by itself.
  WaitForSingleObject(finished, longest_close_wait_ms);
  return TRUE;
}

}  // namespace

void install_console_ends(bool keyboard_is_console) {
  if (installed) return;
  if (!wake) wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!finished) finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!main_thread) {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
  }
  break_is_key = keyboard_is_console;
  SetConsoleCtrlHandler(on_control, TRUE);
  installed = true;
}

void remove_console_ends() {
  if (!installed) return;
  SetConsoleCtrlHandler(on_control, FALSE);
  installed = false;
}

void record_end(int number) {
  int none = 0;
  ending.compare_exchange_strong(none, number);
  SetEvent(wake);
  // A read or write of a pipe blocks in the system: cut it short.
  if (main_thread) CancelSynchronousIo(main_thread);
}

int recorded_end() { return ending; }

bool take_break_key() { return break_typed.exchange(false); }

void* end_event() {
  if (!wake) wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return wake;
}

void console_ends_done() {
  if (finished) SetEvent(finished);
}

}  // namespace tarvik
