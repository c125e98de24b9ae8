#pragma once
// The identification number: a 24-bit linear congruential generator seeded
// from the time of day.
#include <cstdint>

#include "support/platform/clock.h"

namespace tarvgen {

inline constexpr std::uint32_t initial_generator_state = 0x050000;

inline std::uint32_t generator_state = initial_generator_state;
inline float clock_value = 0.0f;

// Seconds since midnight, the hundredths included, as single precision.
float clock_seconds(const tarvik::time_of_day& time);
// Bits 8 to 23 of the state become the XOR of the top two 16-bit words of
// the value's double-precision encoding.
void reseed_generator(double seed);
float next_fraction();
// Draws from the current state: floor(fraction x 999999999), as single precision.
float draw_identification_number();

}  // namespace tarvgen
