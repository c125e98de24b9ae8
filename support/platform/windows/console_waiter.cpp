#include "support/platform/windows/console_waiter.h"

#include <windows.h>

#include <algorithm>

#include "support/platform/windows/console_ends.h"
#include "support/platform/windows/windows_handles.h"

namespace tarvik {
namespace {

using clock = wait_request::clock;

// Neither an anonymous pipe nor a disk file can be waited on: a pipe is
// looked at (PeekNamedPipe) this often while the other sources wake at once.
constexpr DWORD pipe_look_ms = 20;

// The longest single wait, as on POSIX: a deadline far off is reached in steps.
constexpr long long longest_wait_ms = 60'000;

DWORD milliseconds_until(const std::optional<clock::time_point>& deadline) {
  if (!deadline) return INFINITE;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock::now());
  return static_cast<DWORD>(std::clamp<long long>(left.count(), 0, longest_wait_ms));
}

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

bool console_waiter::take_resize() {
  const bool was = resized_;
  resized_ = false;
  return was;
}

wait_outcome console_waiter::wait(const wait_request& request) {
  return wait_on(request, request.file ? standard_handle(*request.file) : nullptr);
}

wait_outcome console_waiter::wait_on(const wait_request& request, void* native_file) {
  HANDLE ends = static_cast<HANDLE>(end_event());
  for (;;) {
    if (const int number = recorded_end(); number != 0) return {wait_event::signal, number};
    if (take_resize()) {
      if (listener_ != nullptr) listener_->terminal_resized();
      return {wait_event::resized};
    }
    if (request.break_key && keys_ != nullptr && keys_->break_held()) return {wait_event::break_typed};
    const bool console_gone = keys_ != nullptr && keys_->gone();
    if (request.keyboard_input && console_gone) return {wait_event::input_ready};

    HANDLE handles[3];
    DWORD count = 0;
    handles[count++] = ends;
    DWORD input_at = MAXDWORD, file_at = MAXDWORD;
    const bool for_break = request.break_key && keys_ != nullptr;
    if (input_ != nullptr && !console_gone && (request.keyboard_input || for_break)) {
      input_at = count;
      handles[count++] = static_cast<HANDLE>(input_);
    }
    bool look_at_file = false;
    if (request.file) {
      switch (how_to_wait(static_cast<HANDLE>(native_file), request.direction)) {
        case file_wait::ready:
          return {wait_event::file_ready};
        case file_wait::look:
          look_at_file = true;
          break;
        case file_wait::on_handle:
          file_at = count;
          handles[count++] = static_cast<HANDLE>(native_file);
          break;
      }
    }

    const std::optional<clock::time_point> blink = blink_ != nullptr ? blink_->next_blink() : std::nullopt;
    std::optional<clock::time_point> until = request.deadline;
    if (blink && (!until || *blink < *until)) until = blink;
    DWORD timeout = milliseconds_until(until);
    if (look_at_file) timeout = std::min(timeout, pipe_look_ms);

    const DWORD result = WaitForMultipleObjects(count, handles, FALSE, timeout);
    if (result == WAIT_OBJECT_0) {
      if (recorded_end() != 0) continue;
      // A Ctrl-Break only pulses the event: the next wait blocks again. The
      // keyboard takes it as a key.
      ResetEvent(ends);
      if (recorded_end() != 0) SetEvent(ends);
      if (keys_ != nullptr) {
        if (request.keyboard_input) return {wait_event::input_ready};
        keys_->take_typed();
      }
      continue;
    }
    if (input_at != MAXDWORD && result == WAIT_OBJECT_0 + input_at) {
      if (request.keyboard_input) return {wait_event::input_ready};
      // Watching for the break alone: the keys are taken, to wait as keys
      // typed ahead, and the top of the loop looks among them.
      keys_->take_typed();
      continue;
    }
    if (file_at != MAXDWORD && result == WAIT_OBJECT_0 + file_at) return {wait_event::file_ready};
    if (result == WAIT_TIMEOUT) {
      if (blink && clock::now() >= *blink) blink_->blink_tick();
      if (request.deadline && clock::now() >= *request.deadline) return {wait_event::timed_out};
      continue;  // a blink, a look at the pipe, or a step of a long wait
    }
    // The wait itself failed (a handle gone): the read or transfer tells why.
    return {request.file ? wait_event::file_ready : wait_event::input_ready};
  }
}

}  // namespace tarvik
