// The one wait: files, the keyboard's terminal watched for the break, and a
// resize, over pipes standing in for the devices.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "support/platform/posix/posix_waiter.h"
#include "support/platform/posix/signals.h"

namespace tarvik {
namespace {

using namespace std::chrono_literals;

struct pipe_ends {
  int read = -1;
  int write = -1;
  pipe_ends() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~pipe_ends() {
    ::close(read);
    ::close(write);
  }
  void put(std::string_view bytes) const {
    ASSERT_EQ(::write(write, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
};

// Keys as the terminal keyboard takes them: the bytes read, Ctrl-C the break.
class pipe_keys : public typed_keys, public wait_reactions {
 public:
  explicit pipe_keys(int fd) : fd_(fd) {}
  void take_typed() override {
    char bytes[64];
    const ssize_t count = ::read(fd_, bytes, sizeof bytes);
    if (count > 0) typed.append(bytes, static_cast<std::size_t>(count));
  }
  bool break_held() const override { return typed.find('\x03') != std::string::npos; }
  bool gone() const override { return false; }
  void leave_for_stop() override {}
  void back_after_stop() override {}
  std::string typed;

 private:
  int fd_;
};

wait_request with_deadline(wait_request request, std::chrono::milliseconds after) {
  request.deadline = wait_request::clock::now() + after;
  return request;
}

TEST(posix_waiter, a_file_wait_ends_when_the_pipe_has_bytes_and_times_out_while_it_has_none) {
  posix_waiter waits;
  pipe_ends file;
  EXPECT_EQ(waits.wait(with_deadline(wait_request::for_file(file.read, file_direction::read), 20ms))
                .event,
            wait_event::timed_out);
  file.put("x");
  EXPECT_EQ(waits.wait(wait_request::for_file(file.read, file_direction::read)).event,
            wait_event::file_ready);
  EXPECT_EQ(waits.wait(wait_request::for_file(file.write, file_direction::write)).event,
            wait_event::file_ready);
}

TEST(posix_waiter, keys_typed_during_a_transfer_wait_stay_typed_ahead_and_only_the_break_ends_it) {
  pipe_ends terminal, file;
  posix_waiter waits(terminal.read);
  pipe_keys keys(terminal.read);
  waits.watch_keys(&keys);
  waits.install_reactions(&keys);
  const wait_request transfer = wait_request::for_transfer(file.read, file_direction::read);

  terminal.put("ab");
  EXPECT_EQ(waits.wait_reacting(with_deadline(transfer, 30ms)).event, wait_event::timed_out);
  EXPECT_EQ(keys.typed, "ab");
  EXPECT_EQ(waits.wait(wait_request::look_for_break()).event, wait_event::timed_out);

  terminal.put("\x03");
  EXPECT_EQ(waits.wait_reacting(transfer).event, wait_event::break_typed);
  EXPECT_EQ(keys.typed, "ab\x03");
  // Held, it ends every later look at once, without a byte more.
  EXPECT_EQ(waits.wait(wait_request::look_for_break()).event, wait_event::break_typed);
  // A key wait is not a transfer: the bytes are the keyboard's to read.
  terminal.put("c");
  EXPECT_EQ(waits.wait(wait_request::for_keys(std::nullopt)).event, wait_event::input_ready);
  waits.install_reactions(nullptr);
  waits.watch_keys(nullptr);
}

// A resize is an event of the keyboard's waits: it wakes a blocked key wait
// and is reported once; any other wait leaves it for the display to take.
TEST(posix_waiter, a_resize_wakes_a_blocked_key_wait_and_is_reported_once) {
  install_signal_recording();
  posix_waiter waits;
  std::thread resizer([] {
    std::this_thread::sleep_for(20ms);
    ::kill(::getpid(), SIGWINCH);
  });
  const wait_outcome outcome = waits.wait(wait_request::for_keys(std::nullopt));
  resizer.join();
  EXPECT_EQ(outcome.event, wait_event::resized);
  EXPECT_FALSE(waits.take_resize());  // reported once
  ::raise(SIGWINCH);
  pipe_ends file;
  EXPECT_EQ(waits.wait(with_deadline(wait_request::for_file(file.read, file_direction::read), 20ms))
                .event,
            wait_event::timed_out);
  EXPECT_TRUE(waits.take_resize());  // outside a key wait it waits for the next present
  EXPECT_FALSE(waits.take_resize());
  restore_signal_handling();
}

}  // namespace
}  // namespace tarvik
