// The Windows waiter without a console: a pipe that is looked at while
// nothing comes, and the resizes the console keyboard finds (the wait loop
// itself is tested over a scripted host in platform/waiter_test.cpp).
#include "support/platform/windows/console_waiter.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace tarvik {
namespace {

using clock = wait_request::clock;
using namespace std::chrono_literals;

// Owns both ends of an anonymous pipe and closes whichever handle is not null, so a test that
// closes one early must set it to null or it would be closed twice.
struct pipe_ends {
  HANDLE read = nullptr, write = nullptr;
  pipe_ends() { CreatePipe(&read, &write, nullptr, 0); }
  ~pipe_ends() {
    if (read) CloseHandle(read);
    if (write) CloseHandle(write);
  }
};

// The limit starts to run here, when the request is built, so each wait needs a request of its
// own.
wait_request for_pipe(HANDLE pipe, std::chrono::milliseconds limit) {
  wait_request request = wait_request::for_transfer(pipe, file_direction::read);
  request.deadline = clock::now() + limit;
  return request;
}

TEST(console_waiter, a_pipe_is_ready_when_data_comes_or_its_writer_goes) {
  pipe_ends pipe;
  ASSERT_NE(pipe.read, nullptr);
  console_waiter waits;
  const auto start = clock::now();
  // Nothing is written yet and the writer is open, so the wait has to use up its whole limit.
  EXPECT_EQ(waits.wait(for_pipe(pipe.read, 120ms)).event, wait_event::timed_out);
  EXPECT_GE(clock::now() - start, 120ms);
  DWORD put = 0;
  ASSERT_TRUE(WriteFile(pipe.write, "x", 1, &put, nullptr));
  EXPECT_EQ(waits.wait(for_pipe(pipe.read, 5s)).event, wait_event::file_ready);
  char byte = 0;
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(pipe.read, &byte, 1, &got, nullptr));
  CloseHandle(pipe.write);
  pipe.write = nullptr;
  // The only byte has been read, so the closed write end alone makes the pipe ready; the 5s limit
  // keeps this apart from a timeout.
  EXPECT_EQ(waits.wait(for_pipe(pipe.read, 5s)).event, wait_event::file_ready);
}

TEST(console_waiter, a_resize_is_reported_once_by_a_key_wait) {
  console_waiter waits;
  waits.console_resized();
  // The resize came before the wait, so it has to be remembered; reporting it uses it up, and the
  // next key wait runs to its deadline.
  EXPECT_EQ(waits.wait(wait_request::for_keys(clock::now() + 5s)).event, wait_event::resized);
  EXPECT_EQ(waits.wait(wait_request::for_keys(clock::now() + 20ms)).event, wait_event::timed_out);
  waits.console_resized();
  wait_request sleep;
  sleep.deadline = clock::now() + 20ms;
  EXPECT_EQ(waits.wait(sleep).event, wait_event::timed_out);  // left for the display
  EXPECT_TRUE(waits.take_resize());
  EXPECT_FALSE(waits.take_resize());
}

}  // namespace
}  // namespace tarvik
