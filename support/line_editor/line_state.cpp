/*
 * Changes an edited line and its cursor together. Whatever adds characters, a tab or a step right
 * past the end included, goes through type_characters, which holds the length limit. Operations
 * that alter the text hand the lowest index they touched to mark_changed; pure cursor moves mark
 * nothing. The code relies on edit_position never passing the end of line_buffer, and each
 * operation leaves it so.
 */
#include "support/line_editor/line_state.h"

#include <algorithm>

namespace tarvik {
namespace {

// Letters and digits make words; everything else separates them.
bool in_word(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

bool type_characters(line_state& state, const std::string& characters) {
  std::string& line = state.line_buffer;
  const std::size_t at = state.edit_position;
  std::size_t new_length = state.insert_mode ? line.size() + characters.size()
                                             : std::max(line.size(), at + characters.size());
  if (new_length > line_limit) return false;
  if (state.insert_mode) {
    line.insert(at, characters);
  } else {
    // Overwriting may run past the end: only characters that exist are replaced, and the rest
    // extends the line. With "abc", position 2 and "xyz", one is replaced and the line becomes
    // "abxyz".
    line.replace(at, std::min(characters.size(), line.size() - at), characters);
  }
  state.mark_changed(at);
  state.edit_position = at + characters.size();
  return true;
}

std::size_t typing_room(const line_state& state) {
  const std::size_t used = state.insert_mode ? state.line_buffer.size() : state.edit_position;
  return used < line_limit ? line_limit - used : 0;
}

void delete_left(line_state& state) {
  if (state.edit_position == 0) {
    delete_here(state);
    return;
  }
  --state.edit_position;
  state.line_buffer.erase(state.edit_position, 1);
  state.mark_changed(state.edit_position);
}

void delete_here(line_state& state) {
  if (state.edit_position >= state.line_buffer.size()) return;
  state.line_buffer.erase(state.edit_position, 1);
  state.mark_changed(state.edit_position);
}

bool tab_to_next_stop(line_state& state) {
  const std::size_t wanted = 8 - state.edit_position % 8;
  // The blanks are typed characters: those that fit go in, and the first one
  // that would pass the limit is refused.
  const std::size_t room = state.insert_mode ? line_limit - state.line_buffer.size()
                                             : line_limit - state.edit_position;
  // In overwrite mode at position 253, wanted is 3 and room is 2: two blanks go in and the result
  // is false.
  const std::size_t blanks = std::min(wanted, room);
  if (blanks > 0) type_characters(state, std::string(blanks, ' '));
  return blanks == wanted;
}

void move_left(line_state& state) {
  if (state.edit_position > 0) --state.edit_position;
}

bool move_right(line_state& state) {
  if (state.edit_position < state.line_buffer.size()) {
    ++state.edit_position;
    return true;
  }
  return type_characters(state, " ");
}

void move_home(line_state& state) { state.edit_position = 0; }

void move_end(line_state& state) { state.edit_position = state.line_buffer.size(); }

void word_left(line_state& state) {
  const std::string& line = state.line_buffer;
  // Separators go first, then the word, so the cursor lands on a word's first character: in "ab
  // cd" from 5 to 3, then to 0.
  std::size_t at = state.edit_position;
  while (at > 0 && !in_word(line[at - 1])) --at;
  while (at > 0 && in_word(line[at - 1])) --at;
  state.edit_position = at;
}

void word_right(line_state& state) {
  const std::string& line = state.line_buffer;
  // The word goes first here, then the separators, which stops at the next word's start or the
  // line's end.
  std::size_t at = state.edit_position;
  while (at < line.size() && in_word(line[at])) ++at;
  while (at < line.size() && !in_word(line[at])) ++at;
  state.edit_position = at;
}

void delete_to_end(line_state& state) {
  if (state.edit_position >= state.line_buffer.size()) return;
  state.line_buffer.erase(state.edit_position);
  state.mark_changed(state.edit_position);
}

void erase_line(line_state& state) {
  state.line_buffer.clear();
  state.edit_position = 0;
  state.mark_changed(0);
}

}  // namespace tarvik
