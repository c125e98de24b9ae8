#include "support/platform/windows/console_waiter.h"

#include <windows.h>

#include <algorithm>

#include "support/platform/windows/console_ends.h"

namespace tarvik {
namespace {

using clock = wait_request::clock;

// Neither an anonymous pipe nor a disk file can be waited on: a pipe is
// looked at (PeekNamedPipe) this often while the other sources wake at once.
constexpr DWORD pipe_look_ms = 20;

// How a file is waited for: not at all (a disk file, a write, a handle that
// failed: the transfer tells), by a look, or on its handle (a console).
enum class file_wait { ready, look, on_handle };

file_wait how_to_wait(HANDLE file, file_direction direction) {
  if (file == nullptr || file == INVALID_HANDLE_VALUE || direction == file_direction::write) {
    return file_wait::ready;
  }
  switch (GetFileType(file)) {
    case FILE_TYPE_PIPE: {
      DWORD available = 0;
      // Data, or the writer gone (the read tells the end).
      if (!PeekNamedPipe(file, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
        return file_wait::ready;
      }
      return file_wait::look;
    }
    case FILE_TYPE_CHAR: {
      DWORD mode = 0;
      return GetConsoleMode(file, &mode) ? file_wait::on_handle : file_wait::ready;
    }
    default:
      return file_wait::ready;
  }
}

}  // namespace

int console_waiter::ending_signal() { return recorded_end(); }

bool console_waiter::take_host_resize() {
  const bool was = resized_;
  resized_ = false;
  return was;
}

waiter::blocked console_waiter::block(const block_plan& plan) {
  HANDLE ends = static_cast<HANDLE>(end_event());
  HANDLE handles[3];
  DWORD count = 0;
  handles[count++] = ends;
  DWORD input_at = MAXDWORD, file_at = MAXDWORD;
  // Only the bytes of the console can be waited for; its loss is an end.
  if (input_ != nullptr && plan.keys == key_watch::bytes) {
    input_at = count;
    handles[count++] = static_cast<HANDLE>(input_);
  }
  bool look_at_file = false;
  if (plan.file) {
    HANDLE file = static_cast<HANDLE>(*plan.file);
    switch (how_to_wait(file, plan.direction)) {
      case file_wait::ready:
        return blocked::file;
      case file_wait::look:
        look_at_file = true;
        break;
      case file_wait::on_handle:
        file_at = count;
        handles[count++] = file;
        break;
    }
  }

  const std::optional<std::chrono::milliseconds> left = time_left(plan.deadline);
  DWORD timeout = left ? static_cast<DWORD>(left->count()) : INFINITE;
  if (look_at_file) timeout = std::min(timeout, pipe_look_ms);

  const DWORD result = WaitForMultipleObjects(count, handles, FALSE, timeout);
  if (result == WAIT_OBJECT_0) {
    if (recorded_end() != 0) return blocked::woken;
    // A Ctrl-Break only pulses the event: the next wait blocks again. The
    // keyboard takes it as a key.
    ResetEvent(ends);
    if (recorded_end() != 0) SetEvent(ends);
    if (watched_keys() == nullptr) return blocked::woken;
    return plan.keys == key_watch::bytes ? blocked::keys : blocked::typed;
  }
  if (input_at != MAXDWORD && result == WAIT_OBJECT_0 + input_at) return blocked::keys;
  if (file_at != MAXDWORD && result == WAIT_OBJECT_0 + file_at) return blocked::file;
  if (result == WAIT_TIMEOUT) return blocked::timed_out;
  return blocked::failed;
}

}  // namespace tarvik
