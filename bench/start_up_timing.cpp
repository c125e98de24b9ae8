// How long tarvgen takes to its first question, and to echo a typed key,
// against a C program that draws the same first screen and echoes each byte
// (bench/prompt_floor.c), in turns in one run, in a pseudo-terminal rendered
// by the end-to-end harness: where the terminal answers at once, where its
// answers come 150 ms late (a slow link), and where it never answers (an
// expect script, an editor's terminal window).
//
// Usage: start_up_timing [runs] [tarvgen]   (default 20 runs, the built tarvgen)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "end_to_end/harness.h"
#include "timing.h"

namespace {

using namespace tarvik::testing;
using steady = std::chrono::steady_clock;
using tarvik::bench::median;
using tarvik::bench::milliseconds_since;

bool asks_for_the_file_name(const emulator& s) {
  return s.cursor_visible() && s.cursor_row() == 4 && s.cursor_column() == 11 &&
         s.row_text(4).rfind("File name? ", 0) == 0;
}

struct timings {
  std::vector<double> start_up, echo;
};

// One run: from the start of the process to the question, then `keys` keys
// typed one at a time, each timed to its echo, then Enter and the end.
void run_once(const std::string& program, std::optional<std::chrono::milliseconds> answers,
              int keys, timings& into) {
  temp_folder folder;
  const auto start = steady::now();
  terminal_session session{program, folder.path()};
  session.answer_queries_after(answers);
  if (!session.wait_until(asks_for_the_file_name, 20s)) {
    throw std::runtime_error(program + " did not ask for the file name");
  }
  into.start_up.push_back(milliseconds_since(start));
  // The answers, where they come, are in before the keys are timed.
  session.settle(answers && *answers > 0ms ? *answers + 50ms : 50ms);
  for (int i = 0; i < keys; ++i) {
    const std::string typed(1, static_cast<char>('a' + i));
    const auto typed_at = steady::now();
    session.type(typed);
    if (!session.wait_for_cursor(4, 12 + i, 20s))
      throw std::runtime_error(program + " did not echo");
    into.echo.push_back(milliseconds_since(typed_at));
  }
  session.send_bytes("\r");
  session.settle(20ms);
}

struct answer_case {
  const char* name;
  std::optional<std::chrono::milliseconds> delay;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string generator = argc > 2 ? argv[2] : TARVGEN_PATH;
  constexpr int keys = 16;
  const answer_case cases[] = {
      {"answers at once", std::chrono::milliseconds(0)},
      {"answers 150 ms late", std::chrono::milliseconds(150)},
      {"never answers", std::nullopt},
  };
  try {
    std::printf("%s against %s, median of %d runs each, in turns\n\n", generator.c_str(),
                PROMPT_FLOOR_PATH, runs);
    std::printf("%-22s %14s %12s %7s   %14s %12s %7s\n", "terminal", "tarvgen start", "C start",
                "ratio", "tarvgen echo", "C echo", "ratio");
    for (const answer_case& c : cases) {
      timings ours, floor;
      for (int i = 0; i < runs; ++i) {
        run_once(PROMPT_FLOOR_PATH, c.delay, keys, floor);
        run_once(generator, c.delay, keys, ours);
      }
      const double s = median(ours.start_up), fs = median(floor.start_up);
      const double e = median(ours.echo), fe = median(floor.echo);
      std::printf("%-22s %11.2f ms %9.2f ms %7.2f   %11.3f ms %9.3f ms %7.2f\n", c.name, s, fs,
                  s / fs, e, fe, e / fe);
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "start_up_timing: %s\n", failure.what());
    return 1;
  }
  return 0;
}
