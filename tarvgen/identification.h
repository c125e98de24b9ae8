#pragma once
// The identification number: a 24-bit linear congruential generator seeded
// from the time of day.
#include <cstdint>

#include "support/platform/clock.h"

namespace tarvgen {

inline constexpr std::uint32_t initial_generator_state = 0x050000;

struct number_generator {
  std::uint32_t state = initial_generator_state;
};

// Seconds since midnight, the hundredths included, as single precision.
float clock_seconds(const tarvik::time_of_day& time);
// Bits 8 to 23 of the state become the XOR of the top two 16-bit words of
// the value's double-precision encoding.
void reseed_generator(number_generator& generator, double seed);
float next_fraction(number_generator& generator);
// Draws from the current state: floor(fraction x 999999999), as single precision.
float draw_identification_number(number_generator& generator);

}  // namespace tarvgen
