#include "tarvgen/identification.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

namespace tarvgen {
namespace {

constexpr std::uint32_t multiplier = 0xFD43FD;
constexpr std::uint32_t increment = 0xC39EC3;
constexpr std::uint32_t modulus = 1u << 24;

}  // namespace

// N / 100 rounded once, straight from the exact decimal (no double in between).
float clock_seconds(const tarvik::time_of_day& time) {
  const long hundredths =
      ((time.hours * 60L + time.minutes) * 60L + time.seconds) * 100L + time.hundredths;
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%02ld", hundredths / 100, hundredths % 100);
  return std::strtof(text, nullptr);
}

void reseed_generator(number_generator& generator, double seed) {
  const auto bits = std::bit_cast<std::uint64_t>(seed);
  const auto a = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto b = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
  generator.state = (generator.state & 0xFF) | ((a ^ b) << 8);
}

float next_fraction(number_generator& generator) {
  generator.state = static_cast<std::uint32_t>(
      (static_cast<std::uint64_t>(generator.state) * multiplier + increment) % modulus);
  return static_cast<float>(generator.state) / static_cast<float>(modulus);
}

float draw_identification_number(number_generator& generator) {
  next_fraction(generator);
  // On integers: floor(state x 999999999 / 2^24); the product needs 54 bits.
  const std::uint64_t whole = static_cast<std::uint64_t>(generator.state) * 999999999u / modulus;
  return static_cast<float>(whole);  // nearest single, ties to the even significand
}

}  // namespace tarvgen
