#pragma once
// The values the generator holds for the whole run: made at its start and
// handed down to the commands.
#include <string>

namespace tarvgen {

struct program_state {
  std::string output_file_name;
  float identification_number = 0.0f;
};

}  // namespace tarvgen
