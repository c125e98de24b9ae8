// The one display policy over a device that records what it was asked to
// show: plain lines before the first clear, the notice of a window too small
// and the keys held meanwhile, the last frame shown again after a resize,
// the end restored once, and the blink turned for a device that cannot.
#include "support/platform/presenter.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/platform/pc_screen.h"

namespace tarvik {
namespace {

// A waiter whose resizes the test sets; it never blocks.
class set_waiter : public waiter {
 public:
  int ending_signal() override { return 0; }
  bool resized = false;

 private:
  blocked block(const block_plan&) override { return blocked::timed_out; }
  bool take_host_resize() override {
    const bool was = resized;
    resized = false;
    return was;
  }
};

// Each call as a word, the window's size as the test sets it.
class recording_device : public screen_device {
 public:
  std::string_view window_word() const override { return "window"; }
  // A device that compares (a console) finds out itself whether the window
  // changed; a terminal told of a resize cannot know.
  window_look look_at_window(bool told) override { return {size, compares ? moved : told}; }
  void fit_screen(const screen_area& told) override { area = told; }
  void forget_picture(std::uint8_t, bool) override { calls.push_back("forget"); }
  void write_plain(plain_lines lines) override {
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) joined += (i > 0 ? "|" : "") + lines[i];
    calls.push_back("plain " + joined);
  }
  void claim(std::uint8_t attribute, bool fits) override {
    calls.push_back("claim " + std::to_string(attribute) + (fits ? "" : " small"));
  }
  blink_drawing blink() const override { return blinks; }
  void draw(const text_screen& frame) override {
    calls.push_back("draw " + std::string(1, static_cast<char>(frame.at(1, 1).character)));
    drawn = frame;
  }
  void show_notice(std::span<const placed_text> lines) override {
    calls.push_back("notice " + lines[0].text);
  }
  void bell() override { calls.push_back("bell"); }
  void finish(const text_screen* frame) override {
    calls.push_back(frame ? "finish frame" : "finish");
  }
  void finish_plain(plain_lines) override { calls.push_back("finish plain"); }

  std::optional<window_size> size = window_size{80, 25};
  std::optional<screen_area> area;  // where the screen goes, as last told
  bool compares = false;
  bool moved = false;
  std::vector<std::string> calls;
  blink_drawing blinks = blink_drawing::by_device;
  text_screen drawn;  // the last frame drawn
};

// Keys given in order; while keys are held, the events given instead.
class given_keys : public window_keyboard {
 public:
  key read_key() override {
    const key k = keys.front();
    keys.pop_front();
    return k;
  }
  bool key_waiting() override { return !keys.empty(); }
  void discard_typed_ahead() override { keys.clear(); }
  std::optional<key> wait_with_keys_held(bool block) override {
    ++held_waits;
    if (!block || held_events.empty()) return std::nullopt;
    const key k = held_events.front();
    held_events.pop_front();
    if (k.kind == key_kind::resized) on_resize();
    return k;
  }
  std::deque<key> keys, held_events;
  std::function<void()> on_resize = [] {};
  int held_waits = 0;
};

text_screen cleared(char first) {
  text_screen screen;
  screen.changes.push_back({screen_change::kind::clear, 0x17});
  screen.at(1, 1).character = static_cast<std::uint8_t>(first);
  return screen;
}

struct shown {
  set_waiter waits;
  recording_device device;
  presenter screen{device, waits};
};

TEST(presenter, plain_lines_go_below_until_the_first_clear_claims_the_window) {
  shown s;
  s.screen.text_written("one");
  s.screen.line_ended();
  s.screen.text_written("two");
  s.screen.present(text_screen{});
  s.screen.present(text_screen{});  // nothing new: nothing sent
  s.screen.text_written("dropped by the clear");
  s.screen.present(cleared('a'));
  s.screen.text_written("after the claim");
  s.screen.present(text_screen{});
  EXPECT_EQ(s.device.calls,
            (std::vector<std::string>{"plain one|two", "claim 23", "draw a", "draw \x20"}));
}

TEST(presenter, a_small_window_gets_the_notice_once_and_holds_the_keys_until_a_resize) {
  shown s;
  s.device.size = window_size{79, 25};
  given_keys host;
  presented_keyboard keys(host, s.screen);
  s.screen.present(cleared('a'));
  s.screen.present(cleared('b'));
  EXPECT_TRUE(s.screen.keys_held());
  EXPECT_FALSE(keys.key_waiting()) << "a key read while the notice shows";

  host.keys.push_back(key::character('x'));
  host.held_events.push_back({key_kind::resized});
  host.on_resize = [&] { s.device.size = window_size{80, 25}; };
  EXPECT_EQ(keys.read_key(), key::character('x'));
  EXPECT_FALSE(s.screen.keys_held());
  EXPECT_EQ(s.device.calls,
            (std::vector<std::string>{"claim 23 small", "notice Tarvik needs a window of 80 x 24;",
                                      "forget", "draw b"}));
}

TEST(presenter, a_resize_shows_the_last_frame_again_only_where_the_window_changed) {
  shown s;
  given_keys host;
  presented_keyboard keys(host, s.screen);
  s.screen.present(cleared('a'));
  s.device.calls.clear();
  // A resize among the keys: shown, then the key read.
  host.keys = {key{key_kind::resized}, key::character('y')};
  EXPECT_EQ(keys.read_key(), key::character('y'));
  // One that a wait left for later is taken before the next frame.
  s.waits.resized = true;
  s.screen.present(text_screen{});
  EXPECT_EQ(s.device.calls, (std::vector<std::string>{"forget", "draw a", "forget", "draw \x20"}));
  // A window measured again that did not change shows nothing anew.
  s.device.calls.clear();
  s.device.compares = true;
  s.screen.window_resized();
  EXPECT_TRUE(s.device.calls.empty());
  s.device.moved = true;
  s.screen.window_resized();
  EXPECT_EQ(s.device.calls, (std::vector<std::string>{"forget", "draw \x20"}));
}

TEST(presenter, the_end_is_restored_once_and_nothing_is_shown_after_it) {
  shown s;
  s.screen.present(cleared('a'));
  s.screen.restore(cleared('b'));
  s.screen.restore(cleared('c'));
  s.screen.present(cleared('d'));
  s.screen.bell();
  EXPECT_EQ(s.device.calls, (std::vector<std::string>{"claim 23", "draw a", "finish frame"}));

  shown before_clear;
  before_clear.screen.text_written("x");
  before_clear.screen.restore(text_screen{});
  before_clear.screen.restore(text_screen{});
  EXPECT_EQ(before_clear.device.calls, (std::vector<std::string>{"finish plain"}));
}

TEST(presenter, the_notice_is_centred_and_cut_to_the_window) {
  const std::vector<placed_text> notice = too_small_notice({60, 20}, "terminal");
  ASSERT_EQ(notice.size(), 3u);
  EXPECT_EQ(notice[0].row, 10);
  EXPECT_EQ(notice[0].column, 13);
  EXPECT_EQ(notice[0].text, "Tarvik needs a terminal of 80 x 24;");
  EXPECT_EQ(notice[1].text, "this one is 60 x 20.");
  // How to go on.
  EXPECT_EQ(notice[2].text, "Make it larger, or press Ctrl-C to leave.");
  EXPECT_EQ(notice[2].row, 12);
  EXPECT_EQ(notice[2].column, 10);
  EXPECT_EQ(too_small_notice({40, 1}, "window").size(), 1u);
  // A line wider than the window is cut, not wrapped over the next.
  const std::vector<placed_text> narrow = too_small_notice({30, 10}, "window");
  ASSERT_EQ(narrow.size(), 3u);
  EXPECT_EQ(narrow[0].text, "Tarvik needs a window of 80 x ");
  EXPECT_EQ(narrow[0].column, 1);
  EXPECT_EQ(narrow[1].text, "this one is 30 x 10.");
  EXPECT_TRUE(screen_fits(std::nullopt));
  EXPECT_FALSE(screen_fits(window_size{80, 23}));
  EXPECT_FALSE(screen_fits(window_size{79, 24}));
}

struct area_case {
  window_size window;
  int rows;  // of the screen shown; 0: the notice instead
  bool whole;
};

// 80 x 24 is enough, with row 25 left out; a larger window keeps its own
// cells around the screen's top-left ones.
TEST(presenter, the_screen_goes_where_the_window_has_room_for_it) {
  const area_case cases[] = {
      {{80, 25}, 25, true},   {{80, 24}, 24, true}, {{100, 30}, 25, false},
      {{100, 24}, 24, false}, {{80, 23}, 0, false}, {{79, 40}, 0, false},
  };
  for (const area_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.columns) + " x " + std::to_string(c.window.rows));
    shown s;
    s.device.size = c.window;
    s.screen.present(cleared('a'));
    if (c.rows == 0) {
      EXPECT_FALSE(s.screen.screen_shown());
      EXPECT_EQ(s.device.calls.back(), "notice Tarvik needs a window of 80 x 24;");
      continue;
    }
    EXPECT_TRUE(s.screen.screen_shown());
    EXPECT_EQ(s.device.calls, (std::vector<std::string>{"claim 23", "draw a"}));
    ASSERT_TRUE(s.device.area);
    EXPECT_EQ(s.device.area->rows, c.rows);
    EXPECT_EQ(s.device.area->window, c.window);
    EXPECT_EQ(s.device.area->whole_window(), c.whole);
  }
}

// A window that grows from 80 x 24 to 80 x 25 gets row 25 back.
TEST(presenter, a_resize_tells_the_device_where_the_screen_goes_now) {
  shown s;
  s.device.size = window_size{80, 24};
  given_keys host;
  presented_keyboard keys(host, s.screen);
  s.screen.present(cleared('a'));
  ASSERT_EQ(s.device.area->rows, 24);
  s.device.size = window_size{80, 25};
  host.keys = {key{key_kind::resized}, key::character('y')};
  EXPECT_EQ(keys.read_key(), key::character('y'));
  EXPECT_EQ(s.device.area->rows, 25);
  EXPECT_EQ(s.device.calls.back(), "draw a");
}

// The break keys are the way out of the notice: the wait for a larger window
// hands them on, the other keys stay held.
TEST(presenter, a_break_key_while_the_notice_shows_is_handed_on) {
  for (const key way_out : {key::character(3), key{key_kind::ctrl_break}}) {
    SCOPED_TRACE(way_out.kind == key_kind::ctrl_break ? "Ctrl-Break" : "Ctrl-C");
    shown s;
    s.device.size = window_size{60, 20};
    given_keys host;
    presented_keyboard keys(host, s.screen);
    s.screen.present(cleared('a'));
    host.keys.push_back(key::character('x'));
    host.held_events.push_back(way_out);
    EXPECT_EQ(keys.read_key(), way_out);
    EXPECT_FALSE(s.screen.screen_shown()) << "a key wait would show nothing";
    EXPECT_EQ(host.keys.size(), 1u) << "a held key read";
  }
}

// A waiter whose every block waits for its deadline and says so, or (with
// none) reports keys; the plan of the last block is kept.
class deadline_waiter : public waiter {
 public:
  int ending_signal() override { return 0; }
  std::optional<block_plan> last_plan;
  bool display_deadline_only() const { return last_plan && last_plan->display_deadline_only; }

 private:
  blocked block(const block_plan& plan) override {
    last_plan = plan;
    if (!plan.deadline) return blocked::keys;
    std::this_thread::sleep_until(*plan.deadline);
    return blocked::timed_out;
  }
  bool take_host_resize() override { return false; }
};

constexpr std::uint8_t blinking_white = 0x8F;

// A screen with "ab" on row 1, where `a` blinks.
text_screen blinking_a() {
  text_screen screen = cleared('a');
  screen.at(1, 1).attribute = blinking_white;
  screen.at(1, 2).character = 'b';
  return screen;
}

struct blink_shown {
  explicit blink_shown(blink_drawing drawing) { device.blinks = drawing; }
  deadline_waiter waits;
  recording_device device;
  presenter screen{device, waits};
  // A wait for keys as a keyboard waits, with no deadline of its own.
  wait_event wait_for_keys() { return waits.wait(wait_request::for_keys(std::nullopt)).event; }
  // Row 1 as drawn, a hidden cell (in its background's colour) as '-'.
  std::string row_1() const {
    std::string row;
    for (int column = 1; column <= 2; ++column) {
      const cell& c = device.drawn.at(1, column);
      const bool hidden = (c.attribute & 0x0F) == ((c.attribute >> 4) & 0x07);
      row += hidden ? '-' : static_cast<char>(c.character);
    }
    return row;
  }
};

TEST(presenter_blink, the_blinking_cells_are_hidden_and_shown_in_turns_at_the_keyboard) {
  blink_shown s(blink_drawing::by_presenter);
  s.screen.present(blinking_a());
  EXPECT_EQ(s.row_1(), "ab");
  // The turn ends the keyboard's wait; the presenter draws it.
  const auto started = waiter::clock::now();
  ASSERT_EQ(s.wait_for_keys(), wait_event::blink_due);
  EXPECT_GE(waiter::clock::now() - started, blink_half_period - std::chrono::milliseconds(1));
  EXPECT_TRUE(s.waits.display_deadline_only());
  s.screen.blink_turn();
  EXPECT_EQ(s.row_1(), "-b");
  EXPECT_EQ(s.device.drawn.at(1, 1).character, 'a') << "the text stays, to be read";
  EXPECT_EQ(s.device.drawn.at(1, 1).attribute & 0x80, 0x80);
  ASSERT_EQ(s.wait_for_keys(), wait_event::blink_due);
  s.screen.blink_turn();
  EXPECT_EQ(s.row_1(), "ab");
  // A look for keys, or any other wait, leaves the turn to the keyboard.
  EXPECT_EQ(s.waits.wait(wait_request::look_for_keys()).event, wait_event::timed_out);
}

TEST(presenter_blink, nothing_blinking_or_a_device_that_blinks_sets_no_timer) {
  for (const blink_drawing drawing : {blink_drawing::by_presenter, blink_drawing::by_device}) {
    blink_shown s(drawing);
    text_screen screen = drawing == blink_drawing::by_device ? blinking_a() : cleared('a');
    s.screen.present(screen);
    EXPECT_EQ(s.wait_for_keys(), wait_event::input_ready) << "no deadline to wait for";
    ASSERT_TRUE(s.waits.last_plan);
    EXPECT_FALSE(s.waits.last_plan->deadline);
  }
  // Once the blinking cells are gone, so is the timer.
  blink_shown s(blink_drawing::by_presenter);
  s.screen.present(blinking_a());
  s.screen.present(cleared('a'));
  EXPECT_EQ(s.wait_for_keys(), wait_event::input_ready);
  EXPECT_FALSE(s.waits.last_plan->deadline);
}

TEST(presenter_blink, with_motion_reduced_the_cells_stay_shown_at_every_turn) {
  blink_shown s(blink_drawing::steady);
  s.screen.present(blinking_a());
  const std::size_t draws = s.device.calls.size();
  ASSERT_EQ(s.wait_for_keys(), wait_event::blink_due);
  s.screen.blink_turn();
  EXPECT_EQ(s.device.calls.size(), draws) << "nothing redrawn";
  // Motion no longer reduced: the next turn hides them.
  s.device.blinks = blink_drawing::by_presenter;
  ASSERT_EQ(s.wait_for_keys(), wait_event::blink_due);
  s.screen.blink_turn();
  EXPECT_EQ(s.row_1(), "-b");
}

TEST(presenter_blink, the_end_shows_the_blinking_cells_and_stops_the_turns) {
  blink_shown s(blink_drawing::by_presenter);
  s.screen.present(blinking_a());
  ASSERT_EQ(s.wait_for_keys(), wait_event::blink_due);
  s.screen.blink_turn();
  ASSERT_EQ(s.row_1(), "-b");
  s.screen.restore(blinking_a());
  EXPECT_EQ(s.device.calls.back(), "finish frame");
  EXPECT_EQ(s.wait_for_keys(), wait_event::input_ready);
  EXPECT_FALSE(s.waits.last_plan->deadline);
}

}  // namespace
}  // namespace tarvik
