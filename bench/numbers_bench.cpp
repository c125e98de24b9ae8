// Cost of printing and reading numbers, per call.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/input/input_items.h"
#include "support/console/number_text.h"

namespace tarvik {
namespace {

const std::vector<float> printed_values = {
    0.0f, 1.0f, -0.25f, 2.0f / 3.0f, 1234.5678f, 12345678.0f, 0.00000015f, 1E+38f, 1.401298E-45f,
};

// Besides plain forms, these hold edge cases for a float: 1E39 is beyond its range, and
// 16777217.00000000001 lies just above the midpoint of the neighbours 16777216 and 16777218, so
// its last digit decides the rounding.
const std::vector<std::string> typed_numbers = {
    "", "10", " 12 ", "-.25", "1e3", "1 000", "3.14159265", "16777217.00000000001", "1E39", "12abc",
};

const std::vector<std::string> typed_texts = {
    "", "  TEST.BAS  ", "\"hello, world\"", "hello, world", "a reply of some length with\ttabs   ",
};

void bench_number_text(benchmark::State& state) {
  // One iteration converts the whole list, so the reported time covers nine calls; the item rate
  // set below gives the figure per call.
  for (auto _ : state) {
    for (float value : printed_values) benchmark::DoNotOptimize(number_text(value));
  }
  state.SetItemsProcessed(state.iterations() * printed_values.size());
}
BENCHMARK(bench_number_text);

void bench_number_item(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& line : typed_numbers) benchmark::DoNotOptimize(number_item(line));
  }
  state.SetItemsProcessed(state.iterations() * typed_numbers.size());
}
BENCHMARK(bench_number_item);

void bench_text_item(benchmark::State& state) {
  for (auto _ : state) {
    // DoNotOptimize keeps each result alive, so the compiler cannot drop the call as unused.
    for (const std::string& line : typed_texts) benchmark::DoNotOptimize(text_item(line));
  }
  state.SetItemsProcessed(state.iterations() * typed_texts.size());
}
BENCHMARK(bench_text_item);

}  // namespace
}  // namespace tarvik
