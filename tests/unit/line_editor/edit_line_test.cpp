// The line editor over a scripted keyboard and the in-memory screen: keys in,
// the entered line, the cursor, the bells and the rows out.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fakes/fixed_clock.h"
#include "fakes/memory_display.h"
#include "fakes/program_runner.h"
#include "fakes/scripted_keyboard.h"
#include "fakes/test_run.h"
#include "support/console/console.h"
#include "support/input/read_input.h"
#include "support/errors/run_time_error.h"
#include "support/line_editor/edit_line.h"

namespace tarvik {
namespace {

using testing::row_text;

// Remembers what every frame showed: one frame is presented before each wait.
class recording_display : public testing::memory_display {
 public:
  // Holds copies, because the screen goes on changing after the frame was shown.
  struct frame {
    cursor_shape shape;
    int row;
    int column;
    std::string cursor_row_text;
  };
  void present(const text_screen& screen) override {
    frames_seen.push_back({screen.cursor, screen.cursor_row, screen.cursor_column,
                           row_text(screen, screen.cursor_row)});
    memory_display::present(screen);
  }
  std::vector<frame> frames_seen;
};

// Keys written as text: a character stands for itself, {name} for a key that
// gives no character, {^X} for a control code. Every key comes after a pause,
// so that each is handled alone and none joins a pending run.
void play(testing::scripted_keyboard& keys, std::string_view script) {
  // The transparent comparison std::less<> lets find take the string_view cut from the script
  // without building a string.
  static const std::map<std::string, key, std::less<>> named = {
      {"enter", key::character(13)},
      {"bs", key::character(8)},
      {"tab", key::character(9)},
      {"esc", key::character(27)},
      {"break", key{key_kind::ctrl_break}},
      {"left", key::special(extended_key::left)},
      {"right", key::special(extended_key::right)},
      {"home", key::special(extended_key::home)},
      {"end", key::special(extended_key::end)},
      {"ins", key::special(extended_key::ins)},
      {"del", key::special(extended_key::del)},
      {"up", key::special(extended_key::up)},
      {"down", key::special(extended_key::down)},
      {"pgup", key::special(extended_key::page_up)},
      {"pgdn", key::special(extended_key::page_down)},
      {"c-left", key::special(extended_key::ctrl_left)},
      {"c-right", key::special(extended_key::ctrl_right)},
      {"c-home", key::special(extended_key::ctrl_home)},
      {"c-end", key::special(extended_key::ctrl_end)},
      {"c-pgup", key::special(extended_key::ctrl_page_up)},
      {"c-pgdn", key::special(extended_key::ctrl_page_down)},
      {"s-tab", key::special(extended_key::shift_tab)},
      {"alt", key::special(extended_key::alt, 'x')},
      {"other", key::special(extended_key::other)},
      {"f1", key::special(extended_key::f1)},
      {"f5", key::special(extended_key::f5)},
      {"f12", key::special(extended_key::f12)},
  };
  for (std::size_t i = 0; i < script.size(); ++i) {
    // The cast keeps codes from 128 up positive where char is signed, as for "\x80\xFF".
    key k = key::character(static_cast<std::uint8_t>(script[i]));
    if (script[i] == '{') {
      // The search starts behind the first character of the name, so a name has at least one
      // character and that character may itself be a closing brace.
      const std::size_t close = script.find('}', i + 2);
      const std::string_view name = script.substr(i + 1, close - i - 1);
      if (name.size() == 2 && name[0] == '^') {
        // Control codes lie 64 below their letters: {^C} is 67 - 64 = 3, {^@} is 0 and {^_} is 31.
        k = key::character(static_cast<std::uint8_t>(name[1] - '@'));
      } else {
        const auto found = named.find(name);
        // An unknown name fails the test but does not stop the script: k still holds the opening
        // brace and is pressed as that character.
        if (found == named.end()) ADD_FAILURE() << "no key named " << name;
        else k = found->second;
      }
      // Leaves i on the closing brace, and the loop's own step moves past it.
      i = close;
    }
    keys.press(k).pause();
  }
}

std::string repeated(const std::string& keys, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) script += keys;
  return script;
}

// Screen rows are compared at full width, so that leftover characters behind the text are noticed.
// A text longer than width is cut to it.
std::string padded(std::string text, std::size_t width = screen_columns) {
  text.resize(width, ' ');
  return text;
}

// Gives each test a cleared console whose display, keyboard and clock are fakes. A test scripts
// its keys first and then calls edit_line or read_text, which takes them; what the screen showed
// is left in screen_out. Tests that loop over a table call fresh_console again for each row, since
// SetUp runs just once per test.
class edit_line_test : public ::testing::Test {
 protected:
  void SetUp() override { fresh_console(); }

  // The fakes are assigned in place, so run keeps working with the same objects while their bells,
  // frames and unread keys start afresh. The screen is cleared last, once the console itself is
  // new.
  void fresh_console() {
    screen_out = recording_display{};
    keys = testing::scripted_keyboard{};
    run.fresh_console();
    clear_screen();
  }
  // A fresh screen for the next line, the keys left as they are.
  void fresh_console_keeping_keys() {
    // screen_out is not reset here either, so bells and frames add up over the lines of such a
    // test.
    run.fresh_console();
    clear_screen();
  }
  std::string row(int r) { return row_text(the_console().screen, r); }
  // Rows 1 to 4, where every line typed from row 1, column 1 fits.
  std::string first_rows() { return row(1) + row(2) + row(3) + row(4); }
  // The index of the cell the output position stands on, counted from (1, 1).
  static std::size_t cell_index() {
    // Row 2, column 3 gives 82 on a screen 80 wide. For a line that starts at (1, 1) this is the
    // same number as its edit position. Column 81, behind a full row, gives the same index as
    // column 1 of the next row.
    return static_cast<std::size_t>((output_position().row - 1) * screen_columns +
                                    output_position().column - 1);
  }

  recording_display screen_out;
  testing::scripted_keyboard keys;
  testing::fixed_clock clock;
  // Has to stay the last member: members are built in the order of their declaration, and this one
  // is built from the three fakes above.
  testing::test_run run{testing::console_devices(screen_out, keys, clock)};
};

// The bar in result is removed before the comparison, so it has to be there once and can't be part
// of the typed text.
struct edit_case {
  const char* name;
  std::string script;  // Enter follows it
  std::string result;  // the line, "|" at edit_position when Enter came
  int bells;
  bool insert_at_enter;  // insert mode while Enter was awaited
};

TEST_F(edit_line_test, keys_give_the_line_the_position_and_the_echo) {
  // 255 characters are the longest line the editor takes.
  const std::string limit(255, 'a');
  // Tab types blanks up to the next multiple of 8: from 3 it adds 5, from 8 a full 8. The row of
  // control twins runs so: insert on, "abc", backspace to "ab", six blanks up to 8, "x", left
  // twice to 7, right to 8, home, end at 9, and word left to 8, on the x. In a full line a
  // character that overwrites is still taken, while one that would lengthen the line rings.
  const edit_case cases[] = {
      {"typing", "abc", "abc|", 0, false},
      {"overwrite", "abc{left}{left}x", "ax|c", 0, false},
      {"insert", "abc{home}{ins}xy", "xy|abc", 0, true},
      {"ins twice is overwrite", "abc{ins}{ins}{home}x", "x|bc", 0, false},
      {"enter takes the whole line", "abc{home}", "|abc", 0, false},
      {"backspace keeps insert mode", "{ins}ab{bs}", "a|", 0, true},
      {"backspace at 0 deletes the first character", "abc{home}{bs}", "|bc", 0, false},
      {"del keeps insert mode", "abc{home}{ins}{del}", "|bc", 0, true},
      {"tab at 3 types 5 blanks", "abc{tab}", "abc     |", 0, false},
      {"tab at 8 types 8 blanks", "{ins}abcdefgh{tab}x", "abcdefgh        x|", 0, true},
      {"left ends insert mode", "{ins}ab{left}", "a|b", 0, false},
      {"left at 0", "ab{home}{left}", "|ab", 0, false},
      {"right ends insert mode", "{ins}ab{home}{right}", "a|b", 0, false},
      {"right at the end types a blank", "{ins}ab{right}", "ab |", 0, false},
      {"home ends insert mode", "{ins}ab{home}", "|ab", 0, false},
      {"end ends insert mode", "{ins}ab{home}{end}", "ab|", 0, false},
      {"word left", "{ins}one two{c-left}{c-left}", "|one two", 0, false},
      {"word right", "{ins}one, two{home}{c-right}", "one, |two", 0, false},
      {"ctrl-end cuts the rest", "{ins}abcd{left}{left}{c-end}", "ab|", 0, false},
      {"esc erases the line", "{ins}abcdef{esc}xy", "xy|", 0, false},
      {"deletions leave blanks", "abcdef{home}{del}{del}", "|cdef", 0, false},
      {"ctrl-j does nothing", "{ins}ab{^J}", "ab|", 0, false},
      {"ctrl-m is enter", "ab{^M}cd", "ab|", 0, false},
      {"ctrl twins of the editing keys", "{^R}abc{^H}{^I}x{^]}{^]}{^\\}{^K}{^N}{^B}", "ab      |x",
       0, false},
      {"ctrl-f and ctrl-e", "{ins}ab cd ef{^K}{^F}{^E}", "ab |", 0, false},
      {"ctrl-u erases", "{ins}abc{^U}z", "z|", 0, false},
      {"control codes type themselves", "{^A}{^D}{^O}{^P}{^Q}{^S}{^V}{^W}{^X}{^Y}{^Z}",
       "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A|", 0, false},
      {"codes 128 to 255 are characters", "\x80\xFF", "\x80\xFF|", 0, false},
      {"the 256th character rings", limit + "b", limit + "|", 1, false},
      {"overwrite in a full line", limit + "{home}bc", "bc|" + limit.substr(2), 0, false},
      {"right at the end of a full line rings", limit + "{right}", limit + "|", 1, false},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_console();
    // Enter comes after a pause of its own, so the editor shows one more frame before it, and that
    // frame holds the final cursor shape.
    play(keys, c.script + "{enter}");
    const std::string line = edit_line();

    std::string expected = c.result;
    const std::size_t edit_position = expected.find('|');
    expected.erase(edit_position, 1);
    EXPECT_EQ(line, expected);
    // After Enter the output position stands where the editing stopped, not behind the line:
    // "abc{home}" returns three characters and leaves index 0.
    EXPECT_EQ(cell_index(), edit_position);
    EXPECT_EQ(screen_out.bells, c.bells);
    // The comparison takes in the blanks behind the line, so a character left over from a deletion
    // fails it.
    EXPECT_EQ(first_rows(), padded(expected, 4 * screen_columns));
    // back() on an empty vector is undefined, so this has to stop the test rather than just record
    // a failure.
    ASSERT_FALSE(screen_out.frames_seen.empty());
    EXPECT_EQ(screen_out.frames_seen.back().shape,
              c.insert_at_enter ? cursor_shape::half_block : cursor_shape::underline);
    // The cursor shows during a wait for a key and is hidden again once edit_line has returned.
    EXPECT_EQ(the_console().screen.cursor, cursor_shape::hidden);
  }
}

TEST_F(edit_line_test, keys_without_an_action_ring_except_the_function_keys) {
  struct quiet_case {
    const char* key;
    int bells;
  };
  const quiet_case cases[] = {
      {"{up}", 1},   {"{down}", 1}, {"{c-home}", 1}, {"{c-pgdn}", 1}, {"{c-pgup}", 1},
      {"{^G}", 1},   {"{^L}", 1},   {"{^^}", 1},     {"{^_}", 1},     {"{^@}", 1},
      {"{pgup}", 1}, {"{pgdn}", 1}, {"{alt}", 1},    {"{s-tab}", 1},  {"{other}", 1},
      {"{f1}", 0},   {"{f5}", 0},   {"{f12}", 0},
  };
  for (const quiet_case& c : cases) {
    SCOPED_TRACE(c.key);
    fresh_console();
    // Left moves to index 1 and ends insert mode, and the second Ins turns it on again. The key
    // under test therefore meets a line, a position and a mode that it could each disturb, and the
    // checks below look at all three.
    play(keys, std::string("{ins}ab{left}") + "{ins}" + c.key + "{enter}");
    EXPECT_EQ(edit_line(), "ab");
    EXPECT_EQ(cell_index(), 1u);
    EXPECT_EQ(screen_out.bells, c.bells);
    EXPECT_EQ(screen_out.frames_seen.back().shape, cursor_shape::half_block);  // mode unchanged
    EXPECT_EQ(row(1), padded("ab"));
  }
}

TEST_F(edit_line_test, ctrl_t_switches_the_label_row_without_touching_the_line) {
  play(keys, "a{^T}b{enter}");
  EXPECT_EQ(edit_line(), "ab");
  EXPECT_NE(row(25), padded(""));
  EXPECT_EQ(screen_out.bells, 0);
  // The console is not renewed, so the label row is still on from the first line and this Ctrl-T
  // turns it off. The state belongs to the console, not to one call of edit_line.
  play(keys, "{^T}{enter}");
  EXPECT_EQ(edit_line(), "");
  EXPECT_EQ(row(25), padded(""));
}

TEST_F(edit_line_test, the_cursor_waits_on_edit_position_in_the_shape_of_the_mode) {
  // Five keys with Enter, each after a pause, make five waits and so five frames.
  play(keys, "a{ins}b{left}{enter}");
  EXPECT_EQ(edit_line(), "ab");
  struct wait {
    cursor_shape shape;
    int column;
  };
  // Ins changes the shape and leaves the column alone; Left changes both, from column 3 back to 2
  // and from the half block to the underline.
  const wait expected[] = {
      {cursor_shape::underline, 1},   // before a
      {cursor_shape::underline, 2},   // before Ins
      {cursor_shape::half_block, 2},  // before b
      {cursor_shape::half_block, 3},  // before Left
      {cursor_shape::underline, 2},   // before Enter
  };
  // The loop indexes frames_seen by the size of expected, so a shorter list has to end the test
  // here.
  ASSERT_EQ(screen_out.frames_seen.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(screen_out.frames_seen[i].shape, expected[i].shape);
    EXPECT_EQ(screen_out.frames_seen[i].row, 1);
    EXPECT_EQ(screen_out.frames_seen[i].column, expected[i].column);
  }
  EXPECT_EQ(the_console().screen.cursor, cursor_shape::hidden);
}

TEST_F(edit_line_test, deletions_blank_only_the_cells_the_line_left) {
  // Fills row 1 with dots in the default colours, so that a cell the editor touches shows by its
  // character or its attribute.
  write_text(std::string(80, '.'));
  set_output_position(1, 1);
  // Foreground 10 on background 1 is the attribute 1 * 16 + 10 = 0x1A checked below.
  set_colours(10, 1);
  play(keys, "abcdef{home}{del}{del}{enter}");
  EXPECT_EQ(edit_line(), "cdef");
  EXPECT_EQ(row(1), "cdef  " + std::string(74, '.'));
  // Columns 5 and 6, emptied by the two deletions, are blanks in the current colours, like the
  // four characters that remain.
  for (int column = 1; column <= 6; ++column) {
    EXPECT_EQ(testing::attribute_at(the_console().screen, 1, column), 0x1A) << column;
  }
  // The line never reached column 7, so its dot keeps the old attribute.
  EXPECT_EQ(testing::attribute_at(the_console().screen, 1, 7), 0x07);
}

TEST_F(edit_line_test, a_paste_of_sixteen_goes_in_as_one_run_drawn_once) {
  // There is no pause inside the text, so the sixteen characters are waiting together; the pause
  // behind them gives Enter a wait of its own.
  keys.type("abcdefghijklmnop").pause().press(key::character(13));
  EXPECT_EQ(edit_line(), "abcdefghijklmnop");
  // One frame comes before the paste and one before Enter, with none for the single characters.
  ASSERT_EQ(screen_out.frames_seen.size(), 2u);
  EXPECT_EQ(screen_out.frames_seen[0].cursor_row_text, padded(""));
  EXPECT_EQ(screen_out.frames_seen[1].cursor_row_text, padded("abcdefghijklmnop"));
  EXPECT_EQ(screen_out.frames_seen[1].column, 17);
}

TEST_F(edit_line_test, a_run_that_would_pass_255_is_refused_whole_and_so_is_what_follows_it) {
  // 240 characters in runs of 16, then a paste of 20: its first run of 16
  // would pass the limit and is refused whole; so is the run of the last 4,
  // which would fit on its own, but would leave a hole in the middle.
  keys.type(std::string(240, 'a'))
      .pause()
      .type("ABCDEFGHIJKLMNOPQRST")
      .pause()
      .press(key::character(13));
  EXPECT_EQ(edit_line(), std::string(240, 'a'));
  // One bell for each refused run: the 16 characters and the 4 behind them.
  EXPECT_EQ(screen_out.bells, 2);
  EXPECT_EQ(first_rows(), padded(std::string(240, 'a'), 4 * screen_columns));
}

// Printable characters that differ from their neighbours, so that a piece
// missing from the middle shows.
std::string pasted_text(std::size_t length, char first = '!') {
  std::string text;
  // The codes run through 90 values from first. Starting at '%' (37) they end at 126, the last
  // printable one, so a later start would leave the printable range. As 90 is not a multiple of
  // 16, the text does not repeat from one run to the next.
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(first + i % 90);
  return text;
}

TEST_F(edit_line_test, a_paste_longer_than_the_line_keeps_its_beginning_in_whole_runs) {
  struct paste_case {
    const char* name;
    std::string before;  // typed one at a time first, then Enter's line holds
    std::string paste;   // in one burst, with the Enter behind it
    std::string line;
  };
  const std::string p256 = pasted_text(256);
  const std::string p270 = pasted_text(270);
  const std::string p600 = pasted_text(600);
  // With "xyz" already there, fifteen inserted runs make 243 characters and a sixteenth would make
  // 259. In overwrite mode the first run covers "xyz", so the line ends at 240 as if it had been
  // empty.
  const paste_case cases[] = {
      // Fifteen runs of 16 fit; the sixteenth would pass 255.
      {"256 characters", "", p256, p256.substr(0, 240)},
      {"270 characters", "", p270, p270.substr(0, 240)},
      {"600 characters", "", p600, p600.substr(0, 240)},
      {"behind typed text", "xyz", p270, "xyz" + p270.substr(0, 240)},
      {"inserted before typed text", "xyz{home}{ins}", p270, p270.substr(0, 240) + "xyz"},
      {"over typed text", "xyz{home}", p270, p270.substr(0, 240)},
  };
  for (const paste_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_console();
    play(keys, c.before);
    // Enter follows without a pause, so it arrives behind the refused runs of the same burst and
    // still has to end the line.
    keys.type(c.paste).press(key::character(13));
    EXPECT_EQ(edit_line(), c.line);
    // The number of bells depends on how many runs are refused, which differs between the rows, so
    // just the presence of one is checked.
    EXPECT_GE(screen_out.bells, 1);
  }
}

TEST_F(edit_line_test, a_paste_of_three_long_lines_gives_the_beginning_of_each) {
  const std::string lines[] = {pasted_text(300, '!'), pasted_text(300, '#'), pasted_text(300, '%')};
  // "\r" is code 13, the same as Enter. The three lines start with different characters, so one
  // returned in place of another is noticed.
  keys.type(lines[0] + "\r" + lines[1] + "\r" + lines[2] + "\r");
  for (const std::string& pasted : lines) {
    // fresh_console would throw away the lines still waiting in the keyboard.
    fresh_console_keeping_keys();
    // The last 60 characters of each line are refused. They must not turn up in the next line, and
    // the refusal must not last into it.
    EXPECT_EQ(edit_line(), pasted.substr(0, 240));
  }
}

TEST_F(edit_line_test, after_a_refused_paste_typed_characters_are_refused_up_to_an_editing_key) {
  // Fifteen runs make 240 characters, and the other 60 are refused.
  keys.type(pasted_text(300)).pause();
  // Backspace also does its usual work and deletes the 240th character, which leaves 239 in front
  // of the y.
  play(keys, "x{bs}y{enter}");
  // The x is refused as part of the paste; Backspace ends the refusal.
  EXPECT_EQ(edit_line(), pasted_text(239) + "y");
}

TEST_F(edit_line_test, an_editing_key_in_a_burst_first_puts_the_run_in) {
  // Nothing here pauses, so the order has to come from the editor: "abc" goes in, Left moves to 2,
  // x replaces the c, Home and Ins lead to the start, and "yz" is put in before "abx". Were Left
  // handled before "abc" went in, x would land behind the c.
  keys.type("abc")
      .press(extended_key::left)
      .type("x")
      .press(extended_key::home)
      .press(extended_key::ins)
      .type("yz")
      .press(key::character(13));
  EXPECT_EQ(edit_line(), "yzabx");
  EXPECT_EQ(cell_index(), 2u);
  EXPECT_EQ(row(1), padded("yzabx"));
}

TEST_F(edit_line_test, a_signal_behind_a_burst_still_ends_the_program) {
  // The signal waits directly behind the characters, with no pause between them, so it is met
  // while a run is being gathered.
  keys.type("ab").press(key{key_kind::signal, 15});
  try {
    edit_line();
    // Returning a line at all is the failure here; the signal has to come out as a program_end
    // that carries its number.
    ADD_FAILURE() << "edit_line returned";
  } catch (const program_end& end) {
    EXPECT_EQ(end.kind, end_kind::signal);
    EXPECT_EQ(end.signal_number, 15);
  }
}

// A line typed behind a prompt of 69 characters starts in column 70.
const std::string long_prompt(69, 'p');

// The text goes in first and the moves follow, so typed is also the line expected back, wherever
// the cursor ends.
struct wrap_case {
  const char* name;
  std::string typed;
  std::string moves;  // then these keys, then Enter
  int cursor_row;     // where the cursor waited for Enter
  int cursor_column;
  int next_row;  // the row that read_text's line end leads to
};

TEST_F(edit_line_test, a_line_wraps_from_column_70_and_enter_ends_it_on_the_row_of_the_cursor) {
  const std::string twenty = "abcdefghijklmnopqrst";
  // Eleven cells, columns 70 to 80, are left behind the prompt. Twenty characters put nine on row
  // 6 and the cursor in column 10, and eleven steps right from the start reach row 6, column 1.
  // Eleven characters just fill row 5: the cursor stays there in column 81, so the next output
  // goes to row 6 and not to row 7.
  const wrap_case cases[] = {
      {"enter at the end", twenty, "", 6, 10, 7},
      {"enter on the first row", twenty, "{home}", 5, 70, 6},
      {"enter on the first cell of the second row", twenty, "{home}" + repeated("{right}", 11), 6,
       1, 7},
      {"enter behind a full first row", "abcdefghijk", "", 5, 81, 6},
  };
  for (const wrap_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_console();
    set_output_position(5, 1);
    play(keys, c.typed + c.moves + "{enter}");
    const std::string line = read_text(long_prompt);
    EXPECT_EQ(line, c.typed);
    EXPECT_EQ(row(5), long_prompt + c.typed.substr(0, 11));
    // For the text of eleven characters substr(11) is empty, and row 6 has to be blank.
    EXPECT_EQ(row(6), padded(c.typed.substr(11)));
    const recording_display::frame& last = screen_out.frames_seen.back();
    EXPECT_EQ(last.row, c.cursor_row);
    EXPECT_EQ(last.column, c.cursor_column);
    // The next row is counted from the cursor, not from the end of the text: after Home it is row
    // 6, although the line reaches into that row.
    EXPECT_EQ(output_position().row, c.next_row);
    EXPECT_EQ(output_position().column, 1);
  }
}

TEST_F(edit_line_test, a_line_scrolls_on_row_24_and_its_cells_follow_the_scroll) {
  // Each line end moves down one row, so the prompt that read_text writes starts on row 24.
  for (int i = 1; i <= 23; ++i) print_text("row " + std::to_string(i), line_end::yes);
  // Wrapping scrolls the start of the line from row 24 up to 23. Home and the X then have to find
  // the first cell on its new row, or the X would land in the wrong place.
  play(keys, "abcdefghijklmnopqrst{home}X{enter}");
  const std::string line = read_text(long_prompt);
  EXPECT_EQ(line, "Xbcdefghijklmnopqrst");
  EXPECT_EQ(row(1), padded("row 2"));
  EXPECT_EQ(row(22), padded("row 23"));
  EXPECT_EQ(row(23), long_prompt + "Xbcdefghijk");
  EXPECT_EQ(row(24), padded("lmnopqrst"));
  EXPECT_EQ(row(25), padded(""));
  // Enter came with the cursor on row 23: the next output starts on row 24,
  // over the rest of the entry.
  EXPECT_EQ(output_position().row, 24);
}

TEST_F(edit_line_test, a_full_line_from_row_24_scrolls_four_times) {
  set_output_position(24, 1);
  // 255 characters are fifteen runs of 16 and one of 15, so this single burst fits the line
  // exactly and nothing is refused.
  keys.type(std::string(255, 'a'))
      .pause()
      .press(extended_key::home)
      .pause()
      .press(key::character(13));
  const std::string line = read_text(long_prompt);
  EXPECT_EQ(line, std::string(255, 'a'));
  // The first row takes 11 characters and the other 244 need three full rows and 4 cells. These
  // four further rows push the prompt from row 24 up to row 20.
  EXPECT_EQ(row(20), long_prompt + std::string(11, 'a'));
  EXPECT_EQ(row(21), std::string(80, 'a'));
  EXPECT_EQ(row(23), std::string(80, 'a'));
  EXPECT_EQ(row(24), padded("aaaa"));
  // Home finds the first cell four rows above the place where the line began.
  EXPECT_EQ(screen_out.frames_seen.back().row, 20);
  EXPECT_EQ(screen_out.frames_seen.back().column, 70);
  // Enter on row 20 leads to row 21, which still shows part of the entry.
  EXPECT_EQ(output_position().row, 21);
}

TEST_F(edit_line_test, a_prompt_that_fills_row_24_puts_the_line_on_a_new_row) {
  set_output_position(24, 1);
  // Writing the 80th character does not scroll yet. The output position waits behind it, and the
  // row moves up when the first typed character needs a cell.
  write_text(std::string(80, 'p'));
  play(keys, "ab{home}{enter}");
  EXPECT_EQ(edit_line(), "ab");
  EXPECT_EQ(row(23), std::string(80, 'p'));
  EXPECT_EQ(row(24), padded("ab"));
  EXPECT_EQ(screen_out.frames_seen.front().row, 24);  // shown on column 80, behind the prompt
  EXPECT_EQ(screen_out.frames_seen.front().column, 81);
  // The start of the line is now row 24, column 1, and no longer the place behind the prompt where
  // the first wait stood.
  EXPECT_EQ(screen_out.frames_seen.back().row, 24);  // Home: on the a
  EXPECT_EQ(screen_out.frames_seen.back().column, 1);
}

// Runs as the body of a whole program, since Ctrl-C ends the program and does not return to the
// caller.
void ask_a_name() {
  read_text("Name? ");
  // Were this reached, its text would show on the screen and the row checks below would fail.
  print_text("not reached", line_end::yes);
}

TEST(edit_line_break_test, ctrl_c_ends_the_program_with_break_behind_the_typed_text) {
  struct break_case {
    const char* script;
    const char* row;
  };
  // The break text goes behind the end of the line, not to the edit position: after Home it still
  // follows "abc" and overwrites nothing. With z inserted at the start the line has grown to four
  // characters, and the text follows the last of them.
  const break_case cases[] = {
      {"abc{^C}", "Name? abc*Break*"},
      {"abc{home}{^C}", "Name? abc*Break*"},
      {"abc{home}{ins}z{break}", "Name? zabc*Break*"},
      {"{^C}", "Name? *Break*"},
  };
  for (const break_case& c : cases) {
    SCOPED_TRACE(c.script);
    // Folder, keyboard and program run are new for each case, so nothing has to be reset between
    // them.
    testing::temp_folder folder;
    testing::scripted_keyboard keys;
    play(keys, std::string(c.script) + "x");  // x answers the key wait
    const testing::program_result result =
        testing::run_program_in(folder, keys, ask_a_name, "tarvgen", {.consoles = true});
    // A break ends the program with status 0, like a normal end.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(row_text(result.screen, 1), padded(c.row));
    EXPECT_EQ(row_text(result.screen, 2), padded("Hit any key to return to system"));
    EXPECT_EQ(row_text(result.screen, 3), padded(""));
    EXPECT_EQ(result.bells, 0);
  }
}

}  // namespace
}  // namespace tarvik
