#pragma once
// The values the generator holds for the whole run: made at its start and
// handed down to the commands.
#include <array>
#include <string>

namespace tarvgen {

// The items of a library file, all read before any is written.
inline constexpr int library_size = 10;

struct program_state {
  std::string output_file_name;
  float identification_number = 0.0f;
  std::string command_text;
  std::string comment_text;
  std::string include_file_name;
  std::array<std::string, library_size> library_texts;
};

}  // namespace tarvgen
