// Keys typed ahead in bursts (a paste) against the same keys typed one at a
// time, through the line editor on the console. A burst goes into the line
// in runs, and a run that would pass 255 goes in as far as it fits, as its
// characters typed one at a time would; so for every key sequence, editing
// keys, Enter and the ends among them, both give the same entered lines, the
// same end and the same screen. For typed characters followed by Enter this
// is the promise that a paste keeps a prefix of what was pasted: the line
// typed ahead is what typing them one at a time gives, the first 255 of
// them in overwrite mode from an empty line. Only the bells may differ
// (one per refused run against one per refused character).
//
// Input: key bytes. A byte's top three bits: 0-3 a character key (the next
// byte is its code: codes of editing keys give those keys), 4 an extended
// key (the next byte picks it), 5 a pause (the burst ends there), 6 Enter,
// or now and then Ctrl-Break or SIGTERM, 7 a paste of 20 to 640 letters (the
// next byte picks them).
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/fixed_clock.h"
#include "fakes/memory_display.h"
#include "fakes/scripted_keyboard.h"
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
      case 0:
      case 1:
      case 2:
      case 3: script.push_back({key::character(input.byte())}); break;
      case 4: {
        const auto e =
            static_cast<extended_key>(input.byte() % (static_cast<int>(extended_key::other) + 1));
        script.push_back({key::special(e, e == extended_key::alt ? 'x' : 0)});
        break;
      }
      case 5: script.push_back({{}, true}); break;
      case 6:
        if ((b & 31) == 0) script.push_back({key{key_kind::ctrl_break}});
        else if ((b & 31) == 1) script.push_back({key{key_kind::signal, 15}});
        else script.push_back({key::character(13)});
        break;
      default: {
        const std::size_t length = 20 * ((b & 31) + 1);
        const unsigned seed = input.byte();
        for (std::size_t i = 0; i < length; ++i) {
          script.push_back({key::character(static_cast<std::uint8_t>('a' + (seed + i * 7) % 26))});
        }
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
  text_screen screen;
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
  run_time session;
  session.devices.screen_out = &display;
  session.devices.keys = &keys;
  session.devices.clock = &clock;
  run_time_scope installed(session);
  clear_screen();

  outcome result;
  for (;;) {
    try {
      result.lines.push_back(edit_line());
    } catch (const program_end& end) {
      result.end = end.kind;
      result.end_number = end.number;
      break;
    }
    end_line();
  }
  result.screen = the_console().screen;
  return result;
}

std::string first_difference(const outcome& burst, const outcome& single) {
  for (std::size_t i = 0; i < burst.lines.size() && i < single.lines.size(); ++i) {
    if (burst.lines[i] != single.lines[i]) {
      return "line " + std::to_string(i + 1) + " typed ahead " + shown(burst.lines[i]) +
             ", one at a time " + shown(single.lines[i]);
    }
  }
  if (burst.lines.size() != single.lines.size()) {
    return std::to_string(burst.lines.size()) + " lines typed ahead, " +
           std::to_string(single.lines.size()) + " one at a time";
  }
  if (burst.end != single.end || burst.end_number != single.end_number) return "another end";
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      if (!(burst.screen.at(row, column) == single.screen.at(row, column))) {
        return "the screens differ at row " + std::to_string(row) + " column " + std::to_string(column);
      }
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
  if (const std::string difference = tarvik::fuzz::first_difference(burst, single); !difference.empty()) {
    tarvik::fuzz::fail(difference);
  }
  return 0;
}
