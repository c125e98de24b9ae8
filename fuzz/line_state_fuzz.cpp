// Arbitrary runs of the line operations on one line. The line never passes
// 255 characters and edit_position stays inside it; nothing before the index
// an operation marks as changed has changed (the echo redraws from there);
// a refused key leaves the line as it was; moves leave the text alone.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "support/line_editor/line_state.h"

namespace tarvik::fuzz {
namespace {

void check_step(const line_state& before, const line_state& after, bool accepted, int operation,
                bool moves_only) {
  const std::string& a = before.line_buffer;
  const std::string& b = after.line_buffer;
  std::size_t same = 0;
  while (same < a.size() && same < b.size() && a[same] == b[same]) ++same;
  const char* wrong = nullptr;
  if (b.size() > line_limit) {
    wrong = "the line passed 255";
  } else if (after.edit_position > b.size()) {
    wrong = "edit_position outside the line";
  } else if (!accepted && (b != a || after.edit_position != before.edit_position)) {
    wrong = "refused, yet the line changed";
  } else if (moves_only && b != a) {
    wrong = "a move changed the text";
  } else if (a != b && after.first_changed > same) {
    wrong = "the change is not marked where it begins";
  }
  if (wrong) {
    fail("operation " + std::to_string(operation) + " on " + shown(a) + " at " +
         std::to_string(before.edit_position) + ": " + wrong);
  }
}

bool in_word(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Word moves stop at the start of a word, or at an end of the line.
void check_word_stop(const line_state& state, const char* move) {
  const std::string& line = state.line_buffer;
  const std::size_t at = state.edit_position;
  if (at == 0 || at == line.size()) return;
  if (!in_word(line[at]) || in_word(line[at - 1])) {
    fail(std::string(move) + " stops inside " + shown(line) + " at " + std::to_string(at));
  }
}

void run(byte_reader& input) {
  line_state state;
  while (!input.empty()) {
    const int operation = input.byte() % 14;
    line_state before = state;
    state.first_changed = std::string::npos;
    before.first_changed = std::string::npos;
    bool accepted = true;
    bool moves_only = false;
    switch (operation) {
      case 0: {
        // Runs of up to 16 characters, as a paste gives them; long ones now and then.
        const std::size_t length = input.byte() % 4 == 0 ? input.pick(17, 300) : input.pick(1, 16);
        std::string characters(input.take(length));
        if (characters.empty()) characters = "x";
        accepted = type_characters(state, characters);
        if (accepted && state.edit_position != before.edit_position + characters.size()) {
          fail("typing does not move behind the characters");
        }
        break;
      }
      case 1:
        delete_left(state);
        break;
      case 2:
        delete_here(state);
        break;
      case 3:
        accepted = tab_to_next_stop(state);
        if (accepted && state.edit_position % 8 != 0) fail("a tab stops between the stops");
        accepted = true;  // a tab cut short still types the blanks that fit
        break;
      case 4:
        move_left(state);
        moves_only = true;
        break;
      case 5:
        accepted = move_right(state);
        break;
      case 6:
        move_home(state);
        moves_only = true;
        break;
      case 7:
        move_end(state);
        moves_only = true;
        break;
      case 8:
        word_left(state);
        moves_only = true;
        if (state.edit_position > before.edit_position) fail("word left moves right");
        check_word_stop(state, "word left");
        break;
      case 9:
        word_right(state);
        moves_only = true;
        if (state.edit_position < before.edit_position) fail("word right moves left");
        check_word_stop(state, "word right");
        break;
      case 10:
        delete_to_end(state);
        break;
      case 11:
        erase_line(state);
        break;
      default:
        state.insert_mode = !state.insert_mode;
        before.insert_mode = state.insert_mode;
        break;
    }
    check_step(before, state, accepted, operation, moves_only);
  }
}

}  // namespace
}  // namespace tarvik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvik::fuzz::byte_reader input(data, size);
  tarvik::fuzz::run(input);
  return 0;
}
