// The one wait loop of every host (waiter::wait) over a host whose blocks
// are scripted: what ends a wait of each kind, what it leaves for others,
// what it asks the host to block on, and that it only reports what the
// reacting wait (waiter::wait_reacting) acts on. The hosts' own blocks
// (poll(), WaitForMultipleObjects) are tested with their hosts.
#include "support/platform/waiter.h"
#include "support/platform/waiting_keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tarvik {
namespace {

using namespace std::chrono_literals;
using clock = wait_request::clock;

// Each block ends as the script says (timed out once the script is done);
// every plan is kept. A resize, a stop and an ending signal are set by the
// test; each stop carried out is logged.
class scripted_waiter : public waiter {
 public:
  using waiter::blocked;
  using waiter::key_watch;
  int ending_signal() override { return signal; }
  std::deque<blocked> script;
  std::vector<block_plan> plans;
  bool resized = false;
  int signal = 0;
  std::optional<wait_event> stop_asked;
  std::vector<std::string> log;

 private:
  blocked block(const block_plan& plan) override {
    plans.push_back(plan);
    if (script.empty()) return blocked::timed_out;
    const blocked next = script.front();
    script.pop_front();
    return next;
  }
  bool take_host_resize() override { return std::exchange(resized, false); }
  std::optional<wait_event> take_stop() override { return std::exchange(stop_asked, std::nullopt); }
  // As on POSIX, the window counts as resized once the program is continued.
  void stop_until_continued() override {
    log.emplace_back("stopped");
    resized = true;
  }
};
using blocked = scripted_waiter::blocked;
using key_watch = scripted_waiter::key_watch;

// The keyboard's side: each take adds the next of `bytes`; Ctrl-C is the break.
class scripted_keys : public typed_keys {
 public:
  void take_typed() {
    typed += bytes.front();
    bytes.pop_front();
  }
  bool break_held() const override { return typed.find('\x03') != std::string::npos; }
  bool gone() const override { return went_away; }
  std::deque<char> bytes;
  std::string typed;
  bool went_away = false;
};

// The run's reactions: the keys taken, the window's side of a stop logged.
struct watched : wait_reactions {
  watched() {
    waits.watch_keys(&keys);
    waits.install_reactions(this);
  }
  ~watched() {
    waits.install_reactions(nullptr);
    waits.watch_keys(nullptr);
  }
  void take_typed() override {
    waits.log.emplace_back("take");
    keys.take_typed();
  }
  void leave_for_stop() override { waits.log.emplace_back("leave"); }
  void back_after_stop() override { waits.log.emplace_back("back"); }
  scripted_waiter waits;
  scripted_keys keys;
};

constexpr native_handle some_file{};

TEST(waiter, keys_typed_during_a_transfer_are_reported_and_only_the_break_ends_it) {
  watched w;
  w.keys.bytes = {'a', '\x03'};
  w.waits.script = {blocked::keys, blocked::keys, blocked::keys};
  const wait_request transfer = wait_request::for_transfer(some_file, file_direction::read);
  EXPECT_EQ(w.waits.wait(transfer).event, wait_event::keys_typed);
  EXPECT_EQ(w.keys.typed, "") << "the wait takes nothing itself";
  EXPECT_TRUE(w.waits.log.empty());
  // The reacting wait has them taken, and waits on until the break is among them.
  EXPECT_EQ(w.waits.wait_reacting(transfer).event, wait_event::break_typed);
  EXPECT_EQ(w.keys.typed, "a\x03");
  EXPECT_EQ(w.waits.log, (std::vector<std::string>{"take", "take"}));
  ASSERT_EQ(w.waits.plans.size(), 3u);
  EXPECT_EQ(w.waits.plans[0].keys, key_watch::bytes);
  EXPECT_EQ(w.waits.plans[0].file, some_file);
  // Held, it ends every later look at once, without a block.
  EXPECT_EQ(w.waits.wait(wait_request::look_for_break()).event, wait_event::break_typed);
  EXPECT_EQ(w.waits.plans.size(), 3u);
}

TEST(waiter, a_stop_is_reported_and_carried_out_by_the_one_who_asked) {
  watched w;
  w.waits.stop_asked = wait_event::stop;
  EXPECT_EQ(w.waits.wait(wait_request::for_retry(clock::now() + 1h)).event, wait_event::stop);
  EXPECT_TRUE(w.waits.log.empty()) << "nothing acted on inside the wait";
  EXPECT_TRUE(w.waits.plans.empty());
  // An output wait leaves it for later: the display is the one writing.
  w.waits.stop_asked = wait_event::stop;
  w.waits.script = {blocked::file};
  EXPECT_EQ(w.waits.wait_reacting(wait_request::for_output(some_file)).event,
            wait_event::file_ready);
  EXPECT_TRUE(w.waits.log.empty());
  // The reacting wait puts the window back, stops, takes it again, and waits on.
  w.waits.script = {blocked::file};
  EXPECT_EQ(w.waits.wait_reacting(wait_request::for_file(some_file, file_direction::read)).event,
            wait_event::file_ready);
  EXPECT_EQ(w.waits.log, (std::vector<std::string>{"leave", "stopped", "back"}));
  // Continued after a stop not the program's own: only taken again.
  w.waits.log.clear();
  w.waits.stop_asked = wait_event::continued;
  EXPECT_EQ(w.waits.wait(wait_request::look_for_break()).event, wait_event::continued);
  EXPECT_TRUE(w.waits.log.empty());
  w.waits.stop_asked = wait_event::continued;
  EXPECT_EQ(w.waits.wait_reacting(wait_request::look_for_break()).event, wait_event::timed_out);
  EXPECT_EQ(w.waits.log, (std::vector<std::string>{"back"}));
}

TEST(waiter, a_stop_with_no_reactions_installed_still_stops) {
  scripted_waiter waits;
  waits.stop_asked = wait_event::stop;
  waits.pause(std::chrono::milliseconds(0));
  EXPECT_EQ(waits.log, (std::vector<std::string>{"stopped"}));
}

// A window's keyboard over the scripted keys: each typed byte is a key.
class scripted_window_keys final : public waiting_keyboard {
 public:
  scripted_window_keys(waiter& waits, scripted_keys& keys) : waiting_keyboard(waits), keys_(keys) {}
  std::optional<key> wait_with_keys_held(bool) override { return std::nullopt; }
  void discard_typed_ahead() override {}
  void take_typed() override { keys_.take_typed(); }

 private:
  std::optional<key> next_key() override {
    if (read_ == keys_.typed.size()) return std::nullopt;
    return key::character(static_cast<std::uint8_t>(keys_.typed[read_++]));
  }
  bool holds_keys() const override { return read_ < keys_.typed.size(); }
  bool break_held() const override { return keys_.break_held(); }
  bool gone() const override { return keys_.gone(); }
  scripted_keys& keys_;
  std::size_t read_ = 0;
};

TEST(waiter, the_keyboard_acts_on_a_stop_in_its_own_wait_and_shows_the_screen_anew) {
  watched w;
  scripted_window_keys keyboard(w.waits, w.keys);
  w.waits.stop_asked = wait_event::stop;
  EXPECT_EQ(keyboard.read_key().kind, key_kind::resized);
  EXPECT_EQ(w.waits.log, (std::vector<std::string>{"leave", "stopped", "back"}));
  // Its bytes are its own to take: the key comes without the reactions.
  w.waits.log.clear();
  w.keys.bytes = {'k'};
  w.waits.script = {blocked::keys};
  EXPECT_EQ(keyboard.read_key(), key::character('k'));
  EXPECT_TRUE(w.waits.log.empty());
}

TEST(waiter, a_wait_for_keys_leaves_the_bytes_to_the_keyboard) {
  watched w;
  w.waits.script = {blocked::keys};
  EXPECT_EQ(w.waits.wait(wait_request::for_keys(std::nullopt)).event, wait_event::input_ready);
  EXPECT_EQ(w.keys.typed, "");
  // A plain file wait does not watch the keyboard at all.
  w.waits.script = {blocked::file};
  EXPECT_EQ(w.waits.wait(wait_request::for_file(some_file, file_direction::write)).event,
            wait_event::file_ready);
  EXPECT_EQ(w.waits.plans.back().keys, key_watch::none);
  EXPECT_EQ(w.waits.plans.back().direction, file_direction::write);
}

TEST(waiter, keys_held_watch_only_for_the_keyboard_going_away) {
  watched w;
  w.waits.script = {blocked::keys};
  w.keys.bytes = {'\x03'};
  EXPECT_EQ(w.waits.wait(wait_request::keys_held()).event, wait_event::keys_typed);
  w.waits.react(wait_event::keys_typed);
  EXPECT_EQ(w.waits.wait(wait_request::keys_held()).event, wait_event::break_typed);
  EXPECT_EQ(w.waits.plans.back().keys, key_watch::bytes) << "the bytes looked at for the break";
  w.keys.went_away = true;
  w.keys.typed.clear();
  EXPECT_EQ(w.waits.wait(wait_request::keys_held()).event, wait_event::input_ready);
  EXPECT_EQ(w.waits.plans.size(), 1u) << "a keyboard gone ends the wait without a block";
}

TEST(waiter, a_resize_ends_a_key_wait_once_and_waits_for_the_display_elsewhere) {
  scripted_waiter waits;
  waits.resized = true;
  EXPECT_EQ(waits.wait(wait_request::for_keys(std::nullopt)).event, wait_event::resized);
  EXPECT_FALSE(waits.take_resize());
  waits.resized = true;
  EXPECT_EQ(waits.wait(wait_request::look_for_keys()).event, wait_event::timed_out);
  EXPECT_TRUE(waits.take_resize()) << "left for the display to take before it draws";
}

TEST(waiter, an_ending_signal_ends_every_wait_before_it_blocks) {
  const wait_request requests[] = {wait_request::for_keys(std::nullopt), wait_request::keys_held(),
                                   wait_request::for_output(some_file),
                                   wait_request::for_retry(clock::now() + 1h)};
  for (const wait_request& request : requests) {
    scripted_waiter waits;
    waits.signal = 15;
    const wait_outcome outcome = waits.wait(request);
    EXPECT_EQ(outcome.event, wait_event::signal);
    EXPECT_EQ(outcome.signal_number, 15);
    EXPECT_TRUE(waits.plans.empty());
  }
}

TEST(waiter, a_block_that_wakes_or_times_out_early_is_a_step_of_the_wait) {
  scripted_waiter waits;
  waits.script = {blocked::woken, blocked::timed_out, blocked::file};
  EXPECT_EQ(waits.wait(wait_request::for_file(some_file, file_direction::read)).event,
            wait_event::file_ready);
  EXPECT_EQ(waits.plans.size(), 3u);
  // A wait that failed lets the transfer or the read tell why.
  waits.script = {blocked::failed};
  EXPECT_EQ(waits.wait(wait_request::for_file(some_file, file_direction::read)).event,
            wait_event::file_ready);
  waits.script = {blocked::failed};
  EXPECT_EQ(waits.wait(wait_request::for_keys(std::nullopt)).event, wait_event::input_ready);
}

TEST(waiter, the_blink_turn_ends_only_a_wait_for_keys) {
  scripted_waiter waits;
  const auto turn = clock::now() + 1h;
  waits.blink_at(turn);
  waits.script = {blocked::keys};
  EXPECT_EQ(waits.wait(wait_request::for_keys(std::nullopt)).event, wait_event::input_ready);
  ASSERT_FALSE(waits.plans.empty());
  EXPECT_EQ(waits.plans.back().deadline, turn);
  EXPECT_TRUE(waits.plans.back().display_deadline_only);
  // A key's own sooner deadline stays the deadline.
  const auto soon = clock::now() + 1min;
  waits.script = {blocked::keys};
  waits.wait(wait_request::for_keys(soon));
  EXPECT_EQ(waits.plans.back().deadline, soon);
  EXPECT_FALSE(waits.plans.back().display_deadline_only);
  // Other waits do not see it.
  waits.script = {blocked::file};
  waits.wait(wait_request::for_file(some_file, file_direction::read));
  EXPECT_FALSE(waits.plans.back().deadline);
  // Once due, a key wait ends with it at once; a look leaves it.
  waits.blink_at(clock::now());
  const std::size_t blocks = waits.plans.size();
  EXPECT_EQ(waits.wait(wait_request::for_keys(std::nullopt)).event, wait_event::blink_due);
  EXPECT_EQ(waits.plans.size(), blocks);
  EXPECT_EQ(waits.wait(wait_request::look_for_keys()).event, wait_event::timed_out);
  waits.blink_at(std::nullopt);
}

}  // namespace
}  // namespace tarvik
