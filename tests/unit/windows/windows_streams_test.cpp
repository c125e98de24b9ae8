// The standard output on Windows as a pipe nobody reads: an end from outside
// (Ctrl-C or Ctrl-Break, recorded as the control handler records it) cuts
// the blocked write short,
// and nothing written after it blocks again, so the program can end.
// In a child process: the end it records stays for the whole process.
#include <windows.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/platform/plain_output.h"
#include "support/platform/windows/console_ends.h"
#include "support/platform/windows/console_waiter.h"

namespace tarvik {
namespace {

constexpr int ended_cleanly = 0;
constexpr int hung = 3;
constexpr int no_end_recorded = 4;

[[noreturn]] void write_into_a_stuck_pipe_and_end_from_outside() {
  // A write that is never cut short would hold the child for ever.
  std::thread([] {
    Sleep(10'000);
    ExitProcess(hung);
  }).detach();
  HANDLE read_end = nullptr, write_end = nullptr;
  CreatePipe(&read_end, &write_end, nullptr, 4096);
  SetStdHandle(STD_OUTPUT_HANDLE, write_end);
  // The pipe full already: a write cut short leaves it full.
  const std::string fills(4096, 'f');
  DWORD put = 0;
  WriteFile(write_end, fills.data(), static_cast<DWORD>(fills.size()), &put, nullptr);
  install_console_ends(false);
  std::thread([] {
    Sleep(300);
    record_end(2);  // as the control handler does on a Ctrl-Break from outside
  }).detach();

  console_waiter waits;
  plain_output out(1, &waits);
  out.text_written(std::string(256 * 1024, 'x'));  // far more than the pipe holds
  out.text_written("the last words");
  out.restore(text_screen{});
  ExitProcess(recorded_end() == 2 ? ended_cleanly : no_end_recorded);
}

TEST(windows_streams, an_end_from_outside_frees_output_stuck_on_a_pipe) {
  EXPECT_EXIT(write_into_a_stuck_pipe_and_end_from_outside(),
              testing::ExitedWithCode(ended_cleanly), "");
}

}  // namespace
}  // namespace tarvik
