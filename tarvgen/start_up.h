#pragma once

namespace tarvgen {

inline constexpr const char* banner = "Tarvik_1 compiler version 0.72";

// The generator's entry: identification number, banner, output file and its
// header, the blue working screen; then the command loop, for good.
void start_up();

}  // namespace tarvgen
