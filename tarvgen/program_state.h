#pragma once
// The values the generator holds for the whole run.
#include <string>

namespace tarvgen {

inline std::string output_file_name;
inline float identification_number = 0.0f;

}  // namespace tarvgen
