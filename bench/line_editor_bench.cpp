// What typing costs the terminal: bytes of the frames sent per typed
// character, in steady typing (overwrite and insert) and for a paste.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "support/console/console.h"
#include "support/line_editor/edit_line.h"
#include "support/platform/clock.h"
#include "support/platform/keyboard.h"
#include "support/platform/terminal/renderer.h"
#include "fakes/test_run.h"

namespace tarvik {
namespace {

// Renders every frame as a terminal would get it, and counts the bytes.
class counting_display : public display {
 public:
  void present(const text_screen& screen) override { bytes += frames.frame(screen).size(); }
  renderer frames;
  std::size_t bytes = 0;
};

// Keys one by one (each after the screen was shown), or, once the keys that
// set the line up are read, the rest all at once as a paste. Counting starts
// where the set-up ends.
class queued_keyboard : public keyboard {
 public:
  explicit queued_keyboard(counting_display& screen_out) : screen_out_(screen_out) {}
  key read_key() override {
    if (setup_left == 0) {
      counted_from = screen_out_.bytes;
      waiting = pasted;
    }
    --setup_left;
    key k = keys.front();
    keys.pop_front();
    return k;
  }
  bool key_waiting() override { return waiting && !keys.empty(); }
  void discard_typed_ahead() override { keys.clear(); }

  std::deque<key> keys;
  long setup_left = 0;
  bool pasted = false;
  bool waiting = false;
  std::size_t counted_from = 0;

 private:
  counting_display& screen_out_;
};

class still_clock : public clock_source {
 public:
  time_of_day now() override { return {}; }
  void pause_milliseconds(int) override {}
};

void push_text(std::deque<key>& keys, const std::string& text) {
  for (char c : text) keys.push_back(key::character(static_cast<std::uint8_t>(c)));
}

// Types `before`, goes Home (and into insert mode when asked), then types
// `typed` and Enter. Counts the bytes of the frames from the first key of
// `typed` on, per character of it.
void bench_typing(benchmark::State& state, const std::string& before, const std::string& typed,
                  bool insert, bool pasted) {
  counting_display screen_out;
  queued_keyboard keys(screen_out);
  still_clock clock;
  run_time session(testing::console_devices(screen_out, keys, clock));
  run_time_scope installed(session);
  std::size_t bytes = 0;
  for (auto _ : state) {
    session.console = console_state{};
    clear_screen();
    write_text("? ");
    present_screen();
    keys.keys.clear();
    push_text(keys.keys, before);
    if (!before.empty()) keys.keys.push_back(key::special(extended_key::home));
    if (insert) keys.keys.push_back(key::special(extended_key::ins));
    keys.setup_left = static_cast<long>(keys.keys.size());
    keys.pasted = pasted;
    keys.waiting = false;
    push_text(keys.keys, typed);
    keys.keys.push_back(key::character(13));
    screen_out.bytes = 0;
    benchmark::DoNotOptimize(edit_line());
    bytes += screen_out.bytes - keys.counted_from;
  }
  state.counters["bytes_per_character"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(typed.size()),
                         benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(typed.size()));
}

// Text of some variety, so that no cell happens to keep its character.
std::string sample_text(std::size_t length, std::size_t offset = 0) {
  static const std::string letters = "the quick brown fox jumps over a lazy dog, 0123456789; ";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += letters[(i + offset) % letters.size()];
  return text;
}

BENCHMARK_CAPTURE(bench_typing, overwrite_at_the_end, std::string(), sample_text(70), false, false);
BENCHMARK_CAPTURE(bench_typing, overwrite_over_a_line, sample_text(70, 7), sample_text(70), false,
                  false);
BENCHMARK_CAPTURE(bench_typing, insert_before_20_characters, sample_text(20, 7), sample_text(50),
                  true, false);
BENCHMARK_CAPTURE(bench_typing, paste_of_255, std::string(), sample_text(255), false, true);

}  // namespace
}  // namespace tarvik
