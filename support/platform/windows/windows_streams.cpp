// The standard streams on Windows, by their Win32 handles: the C run-time's
// descriptors would bring its text mode back in.
#include "support/platform/standard_streams.h"

#include "support/platform/output_writes.h"

#include <windows.h>

#include "support/platform/windows/console_ends.h"
#include "support/platform/windows/windows_handles.h"

namespace tarvik {
namespace {

// One call moves at most this much.
constexpr std::size_t largest_transfer = 1 << 30;

}  // namespace

native_handle stream_handle(int stream) { return standard_handle(stream); }

stream_read read_stream(int stream, char* bytes, std::size_t count) {
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(count < largest_transfer ? count : largest_transfer);
  if (!ReadFile(standard_handle(stream), bytes, wanted, &got, nullptr)) {
    // The control handler cancels a read that blocks when an end comes.
    if (GetLastError() == ERROR_OPERATION_ABORTED) return {0, true};
    return {};  // a writer that closed its end: the input ended
  }
  return {got, false};
}

// WriteFile blocks until the output takes the bytes; the control handler's
// ends cut it short (a pipe nobody reads), so no wait of the waiter's is
// needed, only its word on whether the program is ending. (Windows has no
// stop to act on meanwhile.)
output_result write_whole(int stream, std::string_view bytes, waiter* waits, output_writer,
                          output_blocking) {
  const auto ending = [waits] {
    return (waits != nullptr ? waits->ending_signal() : recorded_end()) != 0;
  };
  while (!bytes.empty()) {
    // Once an end is recorded nothing would cut a new write short again.
    if (ending()) return output_result::abandoned;
    const std::size_t left = bytes.size();
    DWORD put = 0;
    if (!WriteFile(standard_handle(stream), bytes.data(),
                   static_cast<DWORD>(left < largest_transfer ? left : largest_transfer), &put,
                   nullptr) ||
        put == 0) {
      if (GetLastError() == ERROR_OPERATION_ABORTED && ending()) return output_result::abandoned;
      return output_result::failed;
    }
    bytes.remove_prefix(put);
  }
  return output_result::written;
}

// A console's typed-ahead keys; a pipe or file keeps its lines.
void discard_stream_input(int stream) {
  HANDLE handle = standard_handle(stream);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) FlushConsoleInputBuffer(handle);
}

}  // namespace tarvik
