#pragma once
// The edited line and its operations, apart from the keyboard and the screen,
// so that each operation is testable alone.
#include <cstddef>
#include <string>

namespace tarvik {

inline constexpr std::size_t line_limit = 255;

struct line_state {
  std::string line_buffer;
  std::size_t edit_position = 0;
  bool insert_mode = false;
  // The first index whose cell may differ from what the screen shows.
  std::size_t first_changed = std::string::npos;

  void mark_changed(std::size_t from) {
    if (from < first_changed) first_changed = from;
  }
};

// Those returning bool give false when the key is refused (the caller rings
// the bell); every operation marks the first index it changed.

// Overwrites or inserts at edit_position and moves behind the characters; all
// of them are refused, the line unchanged, when the line would pass 255.
bool type_characters(line_state& state, const std::string& characters);
// How many characters typed at edit_position still fit: in insert mode what
// the line lacks of 255, in overwrite mode the cells up to the 255th.
std::size_t typing_room(const line_state& state);
// Left of edit_position; at 0 the character under it, if any.
void delete_left(line_state& state);
void delete_here(line_state& state);
// Blanks up to the next multiple of 8; false when the limit cut them short.
bool tab_to_next_stop(line_state& state);
void move_left(line_state& state);
// At the end of the line it types a blank instead.
bool move_right(line_state& state);
void move_home(line_state& state);
void move_end(line_state& state);
void word_left(line_state& state);
void word_right(line_state& state);
void delete_to_end(line_state& state);
void erase_line(line_state& state);

}  // namespace tarvik
