// Keys typed ahead in bursts (a paste) against the same keys typed one at a
// time, through the line editor on the console, for typed characters and
// Enter. A burst goes into the line in runs; a run that would pass 255 is
// refused whole, and so is every typed character after it up to Enter. So a
// line typed ahead is always a beginning of the same line typed one at a
// time (nothing lost from its middle), and at most 15 characters shorter:
// the run that no longer fitted. Both give as many lines.
//
// Input: key bytes. A byte's top three bits: 0-4 a character key (the next
// byte is its code; control codes are moved to the printable ones, as they
// are editing keys), 5 a pause (the burst ends there), 6 Enter, 7 a paste of
// 20 to 640 letters (the next byte picks them).
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/fixed_clock.h"
#include "fakes/memory_display.h"
#include "fakes/scripted_keyboard.h"
#include "fakes/test_run.h"
#include "fuzz_check.h"
#include "support/console/console.h"
#include "support/errors/run_time_error.h"
#include "support/line_editor/edit_line.h"
#include "support/runtime/run_time.h"

namespace tarvik::fuzz {
namespace {

// A key of the script, or the end of a burst.
struct scripted_key {
  key pressed;
  bool pause = false;
};

std::vector<scripted_key> read_script(byte_reader& input) {
  std::vector<scripted_key> script;
  while (!input.empty()) {
    const std::uint8_t b = input.byte();
    switch (b >> 5) {
      case 5:
        script.push_back({{}, true});
        break;
      case 6:
        script.push_back({key::character(13)});
        break;
      case 7: {
        const std::size_t length = 20 * ((b & 31) + 1);
        const unsigned seed = input.byte();
        for (std::size_t i = 0; i < length; ++i) {
          script.push_back({key::character(static_cast<std::uint8_t>('a' + (seed + i * 7) % 26))});
        }
        break;
      }
      default: {
        std::uint8_t code = input.byte();
        if (code < 32) code = static_cast<std::uint8_t>(code + 32);
        script.push_back({key::character(code)});
        break;
      }
    }
  }
  return script;
}

struct outcome {
  std::vector<std::string> lines;
  end_kind end = end_kind::normal;
  int end_number = 0;
};

// Edits line after line until a key ends the program or the keys run out.
outcome edit_lines(const std::vector<scripted_key>& script, bool one_at_a_time) {
  testing::memory_display display;
  testing::scripted_keyboard keys;
  testing::fixed_clock clock;
  for (const scripted_key& k : script) {
    if (k.pause) keys.pause();
    else keys.press(k.pressed);
    if (one_at_a_time) keys.pause();
  }
  run_time session(testing::console_devices(display, keys, clock));
  run_time_scope installed(session);
  clear_screen();

  outcome result;
  for (;;) {
    try {
      result.lines.push_back(edit_line());
    } catch (const program_end& end) {
      result.end = end.kind;
      result.end_number = end.kind == end_kind::signal ? end.signal_number : end.error_number;
      break;
    }
    end_line();
  }
  return result;
}

// What breaks the promise, or nothing.
std::string broken_promise(const outcome& burst, const outcome& single) {
  if (burst.lines.size() != single.lines.size()) {
    return std::to_string(burst.lines.size()) + " lines typed ahead, " +
           std::to_string(single.lines.size()) + " one at a time";
  }
  if (burst.end != single.end || burst.end_number != single.end_number) return "another end";
  for (std::size_t i = 0; i < burst.lines.size(); ++i) {
    const std::string& ahead = burst.lines[i];
    const std::string& one_by_one = single.lines[i];
    const bool beginning = one_by_one.compare(0, ahead.size(), ahead) == 0;
    if (!beginning || ahead.size() + 15 < one_by_one.size()) {
      return "line " + std::to_string(i + 1) + " typed ahead " + shown(ahead) + ", one at a time " +
             shown(one_by_one);
    }
  }
  return {};
}

}  // namespace
}  // namespace tarvik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvik::fuzz::byte_reader input(data, size);
  const auto script = tarvik::fuzz::read_script(input);
  const auto burst = tarvik::fuzz::edit_lines(script, false);
  const auto single = tarvik::fuzz::edit_lines(script, true);
  if (const std::string difference = tarvik::fuzz::broken_promise(burst, single);
      !difference.empty()) {
    tarvik::fuzz::fail(difference);
  }
  return 0;
}
