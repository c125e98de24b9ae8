#pragma once
// What the terminal benchmarks take of the times they measure: the median of
// a run's times, in milliseconds on the steady clock.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace tarvik::bench {

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double milliseconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace tarvik::bench
