// The line operations alone. A line is written with "|" at edit_position:
// "ab|cd" is the line "abcd" with the cursor on the c.
#include <gtest/gtest.h>

#include <string>

#include "support/line_editor/line_state.h"

namespace tarvik {
namespace {

// The value first_changed has when nothing needs drawing; no index into a line can equal it.
constexpr std::size_t unchanged = std::string::npos;

// Takes exactly one bar, and the text around it may be empty: "|" gives an empty line at position
// 0. first_changed keeps the value of a new line_state, so what a test reads there comes from the
// operation.
line_state parse(const std::string& marked, bool insert_mode) {
  line_state state;
  const std::size_t bar = marked.find('|');
  state.line_buffer = marked.substr(0, bar) + marked.substr(bar + 1);
  state.edit_position = bar;
  state.insert_mode = insert_mode;
  return state;
}

// The reverse of parse. insert throws if edit_position lies beyond the line, so a position out of
// range fails the test instead of passing unseen.
std::string marked(const line_state& state) {
  std::string text = state.line_buffer;
  text.insert(state.edit_position, "|");
  return text;
}

using operation = bool (*)(line_state&);

// Both texts are in the marked form, so one string comparison covers line and position together.
struct operation_case {
  const char* name;
  std::string before;
  bool insert_mode;
  operation apply;
  std::string after;
  // False when the operation could not do all it was asked. That does not mean an unchanged line:
  // a tab cut short at the limit still types its blanks.
  bool accepted;
  // For typing this is the old position, as the cells before it stay as they were. Backspace
  // starts one further left, and moves leave it `unchanged`.
  std::size_t redraw_from;  // first changed index, or `unchanged`
};

const std::string full = std::string(255, 'a');  // a line at the limit

TEST(line_state_test, each_operation_gives_its_line_and_position) {
  // clang-format off
  const operation type_x = [](line_state& s) { return type_characters(s, "x"); };
  // Three characters at once, to show that a run is taken or refused as a whole: 253 + 3 would be
  // 256 and changes nothing, while 252 + 3 = 255 goes in.
  const operation type_xyz = [](line_state& s) { return type_characters(s, "xyz"); };
  // This operation has no result to check, so the lambda supplies true to fit the table. Lambdas
  // without captures convert to the plain function pointer; tab_to_next_stop and move_right return
  // bool and stand in the table directly.
  const operation backspace = [](line_state& s) { delete_left(s); return true; };
  const operation del = [](line_state& s) { delete_here(s); return true; };
  const operation left = [](line_state& s) { move_left(s); return true; };
  const operation home = [](line_state& s) { move_home(s); return true; };
  const operation end = [](line_state& s) { move_end(s); return true; };
  const operation word_back = [](line_state& s) { word_left(s); return true; };
  const operation word_on = [](line_state& s) { word_right(s); return true; };
  const operation cut = [](line_state& s) { delete_to_end(s); return true; };
  const operation erase = [](line_state& s) { erase_line(s); return true; };
  // clang-format on

  const operation_case cases[] = {
      {"overwrite replaces", "ab|cd", false, type_x, "abx|d", true, 2},
      {"overwrite extends at the end", "abcd|", false, type_x, "abcdx|", true, 4},
      {"overwrite runs past the end", "ab|c", false, type_xyz, "abxyz|", true, 2},
      {"insert moves the rest right", "ab|cd", true, type_x, "abx|cd", true, 2},
      {"insert at the start", "|abc", true, type_xyz, "xyz|abc", true, 0},
      {"the 256th character is refused", full + "|", false, type_x, full + "|", false, unchanged},
      {"insert into a full line is refused", "|" + full, true, type_x, "|" + full, false,
       unchanged},
      {"overwrite in a full line is fine", "|" + full, false, type_x, "x|" + full.substr(1), true,
       0},
      {"a run is refused whole", std::string(253, 'a') + "|", false, type_xyz,
       std::string(253, 'a') + "|", false, unchanged},
      {"a run up to the limit goes in", std::string(252, 'a') + "|", false, type_xyz,
       std::string(252, 'a') + "xyz|", true, 252},

      {"backspace deletes left", "ab|cd", false, backspace, "a|cd", true, 1},
      {"backspace at the end", "abc|", true, backspace, "ab|", true, 2},
      {"backspace at 0 deletes under the cursor", "|abc", false, backspace, "|bc", true, 0},
      {"backspace on an empty line", "|", false, backspace, "|", true, unchanged},
      {"del deletes under the cursor", "ab|cd", false, del, "ab|d", true, 2},
      {"del at the end does nothing", "abc|", false, del, "abc|", true, unchanged},

      {"tab at 3 types 5 blanks", "abc|", false, tab_to_next_stop, "abc     |", true, 3},
      {"tab at 8 types 8 blanks", "abcdefgh|", false, tab_to_next_stop, "abcdefgh        |", true,
       8},
      {"tab at 0 types 8 blanks", "|", false, tab_to_next_stop, "        |", true, 0},
      {"tab overwrites", "a|bcdefghij", false, tab_to_next_stop, "a       |ij", true, 1},
      {"tab inserts", "a|bc", true, tab_to_next_stop, "a       |bc", true, 1},
      {"tab stops at the limit", std::string(250, 'a') + "|", false, tab_to_next_stop,
       std::string(250, 'a') + "     |", false, 250},
      {"tab in a full line overwrites", std::string(240, 'a') + "|" + std::string(15, 'b'), false,
       tab_to_next_stop, std::string(240, 'a') + "        |" + std::string(7, 'b'), true, 240},

      {"left", "ab|cd", false, left, "a|bcd", true, unchanged},
      {"left at 0", "|ab", false, left, "|ab", true, unchanged},
      {"right", "ab|cd", false, move_right, "abc|d", true, unchanged},
      {"right at the end types a blank", "ab|", false, move_right, "ab |", true, 2},
      {"right at the end of a full line", full + "|", false, move_right, full + "|", false,
       unchanged},
      {"home", "abc|d", false, home, "|abcd", true, unchanged},
      {"end", "a|bcd", false, end, "abcd|", true, unchanged},

      {"word left from inside a word", "hello wo|rld", false, word_back, "hello |world", true,
       unchanged},
      {"word left from a word start", "hello |world", false, word_back, "|hello world", true,
       unchanged},
      {"word left over several separators", "ab, (c|d", false, word_back, "ab, (|cd", true,
       unchanged},
      {"word left from separators", "ab12 +-|x", false, word_back, "|ab12 +-x", true, unchanged},
      {"word left with only separators", "  ,|", false, word_back, "|  ,", true, unchanged},
      {"word right from inside a word", "he|llo world", false, word_on, "hello |world", true,
       unchanged},
      {"word right from separators", "a|, .b2c", false, word_on, "a, .|b2c", true, unchanged},
      {"word right from the last word", "ab c|d", false, word_on, "ab cd|", true, unchanged},
      {"word right over trailing separators", "a|b.. ", false, word_on, "ab.. |", true, unchanged},
      {"an underscore separates", "|x_y", false, word_on, "x_|y", true, unchanged},
      {"an accented letter separates", "x_|y\x82z", false, word_on, "x_y\x82|z", true, unchanged},

      {"ctrl-end cuts the rest", "ab|cd", false, cut, "ab|", true, 2},
      {"ctrl-end at the end", "ab|", false, cut, "ab|", true, unchanged},
      {"esc erases the line", "ab|cd", true, erase, "|", true, 0},
  };
  // Stops are 8 apart, so a tab at 3 types 8 - 3 = 5 blanks. At 250 the next stop is 256, but only
  // 5 cells remain below 255: the blanks go in and the result is false. In overwrite mode a tab
  // replaces what it passes, so at 240 in a full line it changes 8 characters and the length stays
  // 255. For the word moves, letters and digits make a word; an underscore or \x82 separates. Word
  // right ends on the next word's first character, or at the end of the line.
  for (const operation_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case, as the operation changes it in place.
    line_state state = parse(c.before, c.insert_mode);
    EXPECT_EQ(c.apply(state), c.accepted);
    EXPECT_EQ(marked(state), c.after);
    // Checked apart from the text because a wrong index would leave the line right and the screen
    // wrong.
    EXPECT_EQ(state.first_changed, c.redraw_from);
    EXPECT_EQ(state.insert_mode, c.insert_mode);  // the key table decides the mode, not these
  }
}

// Ties the two functions together: the number typing_room gives must be the exact border at which
// type_characters starts to refuse.
TEST(line_state_test, typing_room_is_what_type_characters_takes) {
  struct room_case {
    std::string line;
    bool insert_mode;
    std::size_t room;
  };
  // Overwriting may run on to the limit from the position, so the room is 255 minus the position:
  // 253 for "ab|cd". Inserting lengthens the line from the first character, so it is 255 minus the
  // length: 251 for the same line. A full line has 255 when overwritten from its start and 0 when
  // inserted into.
  const room_case cases[] = {
      {"|", false, 255},
      {"ab|cd", false, 253},
      {"ab|cd", true, 251},
      {full + "|", false, 0},
      {"|" + full, false, 255},
      {"|" + full, true, 0},
      {std::string(200, 'a') + "|" + std::string(55, 'b'), false, 55},
  };
  for (const room_case& c : cases) {
    SCOPED_TRACE(c.line + (c.insert_mode ? " insert" : " overwrite"));
    line_state state = parse(c.line, c.insert_mode);
    EXPECT_EQ(typing_room(state), c.room);
    // The room fits, one more does not.
    line_state fits = state;
    // Works on the copy, so the next check starts from the same line. With a room of 0 this types
    // an empty string, which must be accepted.
    EXPECT_TRUE(type_characters(fits, std::string(c.room, 'x')));
    // One character too many refuses the run whole, even if the rest would fit.
    EXPECT_FALSE(type_characters(state, std::string(c.room + 1, 'x')));
  }
}

}  // namespace
}  // namespace tarvik
