// The keyboard protocol's negotiation without a wait: the queries go out,
// each answer switches its protocol on as it is taken, the device
// attributes close the negotiation, and a terminal that never answers is
// given up on. The tty writes into a pipe, read back here.
#include "support/platform/terminal/terminal_keyboard_protocol.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tarvik {
namespace {

using namespace std::chrono_literals;
using clock_type = keyboard_negotiation::clock;

class negotiation : public ::testing::Test {
 protected:
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    read_end_ = fds[0];
    write_end_ = fds[1];
    terminal_.emplace(-1, write_end_);
  }
  void TearDown() override {
    terminal_.reset();
    ::close(read_end_);
    ::close(write_end_);
  }
  // What the tty wrote since the last call.
  std::string written() {
    std::string bytes;
    char buffer[256];
    for (ssize_t count; (count = ::read(read_end_, buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(count));
    }
    return bytes;
  }
  void answer(std::string_view bytes) {
    decoder_.feed(bytes, now_);
    protocol_.take_answers(*terminal_, decoder_);
  }

  int read_end_ = -1, write_end_ = -1;
  std::optional<tty> terminal_;
  key_decoder decoder_;
  keyboard_negotiation protocol_;
  clock_type::time_point now_ = clock_type::now();
};

struct answer_case {
  const char* name;
  std::string answers;
  keyboard_protocol protocol;
  std::string switched_on;  // written when the answer is taken
};

TEST_F(negotiation, each_answer_switches_its_protocol_on_as_it_comes) {
  const answer_case cases[] = {
      {"kitty", "\x1b[?0u\x1b[?62;22c", keyboard_protocol::kitty, "\x1b[>1u"},
      {"xterm's modifyOtherKeys", "\x1b[>4;0m\x1b[?64;1;2c", keyboard_protocol::modify_other_keys,
       "\x1b[>4;2m"},
      {"modifyOtherKeys already at 2", "\x1b[>4;2m\x1b[?1;2c", keyboard_protocol::modify_other_keys,
       ""},
      {"both: kitty's answer comes first", "\x1b[?1u\x1b[>4;0m\x1b[?1;2c", keyboard_protocol::kitty,
       "\x1b[>1u"},
      {"device attributes alone", "\x1b[?1;2c", keyboard_protocol::legacy, ""},
  };
  for (const answer_case& c : cases) {
    SCOPED_TRACE(c.name);
    protocol_ = {};
    decoder_ = key_decoder{};
    protocol_.send_queries(*terminal_, decoder_, now_);
    EXPECT_EQ(written(), "\x1b[?u\x1b[?4m\x1b[24m\x1b[c");
    EXPECT_TRUE(protocol_.awaiting(decoder_, now_));
    EXPECT_EQ(protocol_.protocol(), keyboard_protocol::legacy) << "switched on before any answer";
    answer(c.answers);
    EXPECT_EQ(protocol_.protocol(), c.protocol);
    EXPECT_EQ(written(), c.switched_on);
    EXPECT_FALSE(protocol_.awaiting(decoder_, now_)) << "the device attributes close it";
    EXPECT_FALSE(decoder_.poll(now_ + 1s)) << "an answer became a key";
  }
}

// Until the answers are in, an Esc waits as long as an answer may take: an
// answer split after its ESC must not become the Esc key.
TEST_F(negotiation, an_answer_split_after_its_escape_is_no_key) {
  protocol_.send_queries(*terminal_, decoder_, now_);
  decoder_.feed("\x1b", now_);
  EXPECT_FALSE(decoder_.poll(now_ + 200ms));
  answer("[?1;2c");
  EXPECT_FALSE(decoder_.poll(now_ + 2s));
  // Answered: a lone Esc is the Esc key by the usual deadline again.
  decoder_.feed("\x1b", now_ + 2s);
  EXPECT_EQ(decoder_.poll(now_ + 2s + key_decoder::default_escape_timeout), key::character(0x1b));
}

TEST_F(negotiation, a_terminal_that_never_answers_is_given_up_on) {
  protocol_.send_queries(*terminal_, decoder_, now_);
  EXPECT_TRUE(protocol_.awaiting(decoder_, now_ + 900ms));
  EXPECT_FALSE(protocol_.awaiting(decoder_, now_ + keyboard_negotiation::longest_answer_wait));
  decoder_.feed("\x1b", now_ + 1s);
  EXPECT_EQ(decoder_.poll(now_ + 1s + key_decoder::default_escape_timeout), key::character(0x1b));
}

// After the end began, an answer is still taken but nothing is switched on.
TEST_F(negotiation, an_answer_taken_at_the_end_switches_nothing_on) {
  protocol_.send_queries(*terminal_, decoder_, now_);
  written();
  protocol_.close();
  answer("\x1b[?0u\x1b[?1;2c");
  EXPECT_EQ(protocol_.protocol(), keyboard_protocol::legacy);
  EXPECT_EQ(written(), "");
  EXPECT_FALSE(protocol_.awaiting(decoder_, now_));
}

}  // namespace
}  // namespace tarvik
