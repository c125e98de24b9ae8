#pragma once
// The values the librarian holds for the whole run: made at its start and
// handed to the start screen and the recording.
#include <string>

namespace tarvshelf {

struct librarian_state {
  // The start screen's.
  std::string config_line;
  std::string directory_text;
  std::string first_file_text;
  float menu_choice = 0.0f;
  // The recording's.
  std::string library_name;
  float line_count = 0.0f;
  std::string line_text;
};

}  // namespace tarvshelf
