#include "support/line_editor/edit_line.h"

#include <cstdint>

#include "support/console/console.h"
#include "support/errors/run_time_error.h"
#include "support/line_editor/line_state.h"
#include "support/platform/keyboard.h"

namespace tarvik {
namespace {

// A paste arrives faster than it can be shown: up to this many characters
// go into the line as one run and are drawn once.
constexpr std::size_t longest_pending_run = 16;

// What a key does to the line.
// clang-format off
enum class action {
  type, enter, backspace, delete_here, toggle_insert, tab, left, right, home, end,
  word_left, word_right, delete_to_end, erase, break_off, labels, ignore, refuse,
};
// clang-format on

// Whether insert mode is still on after the key: moves end it.
enum class afterwards { keeps_insert, ends_insert };

struct key_row {
  key pressed;
  action does;
  afterwards then;
};

// A control code by the key that gives it with Ctrl: ctrl('B') is code 2.
constexpr key ctrl(char on_key) {
  return {key_kind::character, static_cast<std::uint8_t>(on_key - '@'), extended_key::none};
}
// An extended key by its name: extended(extended_key::del) is Del.
constexpr key extended(extended_key which) { return {key_kind::extended, 0, which}; }

// Every key with an action of its own, a control code and the PC key it is
// the twin of on separate rows. Any other character, control codes among
// them, is typed; any other key is refused with the bell.
namespace editing_keys {
using enum action;
using enum afterwards;
// clang-format off
constexpr key_row rows[] = {
    {ctrl('M'), enter, ends_insert},                 // Enter
    {ctrl('H'), backspace, keeps_insert},            // Backspace
    {extended(extended_key::del), delete_here, keeps_insert},
    {extended(extended_key::ins), toggle_insert, keeps_insert},
    {ctrl('R'), toggle_insert, keeps_insert},
    {ctrl('I'), tab, keeps_insert},                  // Tab
    {extended(extended_key::left), left, ends_insert},
    {ctrl(']'), left, ends_insert},
    {extended(extended_key::right), right, ends_insert},
    {ctrl('\\'), right, ends_insert},
    {extended(extended_key::home), home, ends_insert},
    {ctrl('K'), home, ends_insert},
    {extended(extended_key::end), end, ends_insert},
    {ctrl('N'), end, ends_insert},
    {extended(extended_key::ctrl_left), word_left, ends_insert},
    {ctrl('B'), word_left, ends_insert},
    {extended(extended_key::ctrl_right), word_right, ends_insert},
    {ctrl('F'), word_right, ends_insert},
    {extended(extended_key::ctrl_end), delete_to_end, ends_insert},
    {ctrl('E'), delete_to_end, ends_insert},
    {ctrl('['), erase, ends_insert},                 // Escape
    {ctrl('U'), erase, ends_insert},
    {ctrl('T'), labels, keeps_insert},
    {ctrl('J'), ignore, ends_insert},                // a line feed: only insert mode ends
    {extended(extended_key::f1), ignore, keeps_insert},
    {extended(extended_key::f2), ignore, keeps_insert},
    {extended(extended_key::f3), ignore, keeps_insert},
    {extended(extended_key::f4), ignore, keeps_insert},
    {extended(extended_key::f5), ignore, keeps_insert},
    {extended(extended_key::f6), ignore, keeps_insert},
    {extended(extended_key::f7), ignore, keeps_insert},
    {extended(extended_key::f8), ignore, keeps_insert},
    {extended(extended_key::f9), ignore, keeps_insert},
    {extended(extended_key::f10), ignore, keeps_insert},
    {extended(extended_key::f11), ignore, keeps_insert},
    {extended(extended_key::f12), ignore, keeps_insert},
    {ctrl('@'), refuse, keeps_insert},
    {ctrl('G'), refuse, keeps_insert},
    {ctrl('L'), refuse, keeps_insert},
    {ctrl('^'), refuse, keeps_insert},
    {ctrl('_'), refuse, keeps_insert},
};
// clang-format on
}  // namespace editing_keys

// The rows of the keys the table does not name; the break key (Ctrl-C,
// Ctrl-Break) is the keyboard's to decide.
constexpr key_row broken_off{{}, action::break_off, afterwards::keeps_insert};
constexpr key_row typed{{}, action::type, afterwards::keeps_insert};
constexpr key_row refused{{}, action::refuse, afterwards::keeps_insert};

// An extended key is known by its name alone: Alt keys carry a character.
bool is_key(const key& pressed, const key& row_key) {
  if (pressed.kind != row_key.kind) return false;
  if (pressed.kind == key_kind::extended) return pressed.extended == row_key.extended;
  return pressed.code == row_key.code;
}

const key_row& row_for(const key& k) {
  if (is_break_key(k)) return broken_off;
  for (const key_row& row : editing_keys::rows) {
    if (is_key(k, row.pressed)) return row;
  }
  // A glyph (a pasted heart is code 3) is typed as its character, never its control key.
  if (k.kind == key_kind::glyph) return typed;
  return k.kind == key_kind::character ? typed : refused;
}

class line_echo {
 public:
  line_echo() : start_row_(output_position().row), start_column_(output_position().column) {}

  // Redraws from the first changed index to the end of what is shown,
  // blanking cells that a deletion left behind.
  void redraw(line_state& state) {
    if (state.first_changed == std::string::npos) return;
    const std::size_t end = std::max(shown_, state.line_buffer.size());
    for (std::size_t i = state.first_changed; i < end; ++i) {
      put(i, i < state.line_buffer.size() ? state.line_buffer[i] : ' ');
    }
    shown_ = state.line_buffer.size();
    state.first_changed = std::string::npos;
  }

  // Puts the output position (and the cursor) on the cell of `index`. A
  // character shown at the start of a row is found there; behind the end of
  // the line, column 81 stands for a cell that may not exist yet.
  void move_to(std::size_t index) {
    auto [row, column] = place(index);
    if (column > screen_columns && index < shown_) set_output_position(row + 1, 1);
    else set_output_position(row, column);
  }

 private:
  // Where writing the character of an index starts: at a row boundary the end
  // of the row before it (column 81), so that writing there wraps and, on
  // row 24, scrolls. A prompt that filled its row starts the line there too.
  output_position_t place(std::size_t index) const {
    const long linear = start_column_ - 1 + static_cast<long>(index);
    if (linear > 0 && linear % screen_columns == 0) {
      return {start_row_ + static_cast<int>(linear / screen_columns) - 1, screen_columns + 1};
    }
    return {start_row_ + static_cast<int>(linear / screen_columns),
            static_cast<int>(linear % screen_columns) + 1};
  }

  void put(std::size_t index, char character) {
    auto [row, column] = place(index);
    set_output_position(row, column);
    const char text[1] = {character};
    write_cells(std::string_view(text, 1));
    if (column > screen_columns && output_position().row == row) --start_row_;  // it scrolled
  }

  int start_row_;
  int start_column_;
  std::size_t shown_ = 0;
};

// A key that a pending run read but did not take.
struct held_key {
  key k;
  bool held = false;
};

// The key held back by a pending run, or the next one from the keyboard.
// Either can be the end of the input or a signal (left to the caller).
key next_key(held_key& lookahead) {
  key k;
  if (lookahead.held) {
    k = lookahead.k;
    lookahead.held = false;
  } else {
    present_screen();
    k = the_keyboard().read_key();
  }
  if (k.kind == key_kind::end_of_input) raise_error(run_time_error::input_past_end_of_file);
  return k;
}

// Collects a run of typed characters that are already waiting.
std::string pending_run(const key& first, held_key& lookahead) {
  std::string run(1, static_cast<char>(first.code));
  keyboard& keys = the_keyboard();
  while (run.size() < longest_pending_run && keys.key_waiting()) {
    key k = keys.read_key();
    if (row_for(k).does != action::type) {
      lookahead = {k, true};
      break;
    }
    run += static_cast<char>(k.code);
  }
  return run;
}

// A run goes in whole or not at all: one that would pass 255 is refused
// whole. Its refusal is remembered, and every typed character after it is
// refused too, up to a key that is not one (Enter, an editing key): a paste
// longer than the line keeps its beginning and never loses characters from
// its middle.
class typing {
 public:
  bool type_run(line_state& state, const std::string& run) {
    if (refusing_ || run.size() > typing_room(state)) {
      refusing_ = true;
      return false;
    }
    type_characters(state, run);
    return true;
  }
  // A key that is not a typed character ends a refused paste.
  void other_key() { refusing_ = false; }

 private:
  bool refusing_ = false;
};

}  // namespace

std::string edit_line() {
  line_state state;
  line_echo echo;
  held_key lookahead;
  typing typist;
  for (;;) {
    set_cursor_shape(state.insert_mode ? cursor_shape::half_block : cursor_shape::underline);
    echo.move_to(state.edit_position);
    const key k = next_key(lookahead);
    set_cursor_shape(cursor_shape::hidden);
    if (k.kind == key_kind::signal) {
      // An end from outside leaves the output behind the typed text.
      echo.move_to(state.line_buffer.size());
      signal_end(k.code);
    }
    const key_row& row = row_for(k);
    bool accepted = true;
    if (row.does != action::type) typist.other_key();
    switch (row.does) {
      case action::type:
        accepted = typist.type_run(state, pending_run(k, lookahead));
        break;
      case action::enter:
        echo.move_to(state.edit_position);
        echo_entered_line(state.line_buffer);
        return state.line_buffer;
      case action::backspace:
        delete_left(state);
        break;
      case action::delete_here:
        delete_here(state);
        break;
      case action::toggle_insert:
        state.insert_mode = !state.insert_mode;
        break;
      case action::tab:
        accepted = tab_to_next_stop(state);
        break;
      case action::left:
        move_left(state);
        break;
      case action::right:
        accepted = move_right(state);
        break;
      case action::home:
        move_home(state);
        break;
      case action::end:
        move_end(state);
        break;
      case action::word_left:
        word_left(state);
        break;
      case action::word_right:
        word_right(state);
        break;
      case action::delete_to_end:
        delete_to_end(state);
        break;
      case action::erase:
        erase_line(state);
        break;
      case action::break_off:
        echo.move_to(state.line_buffer.size());
        echo_entered_line(state.line_buffer);
        break_end();
      case action::labels:
        toggle_function_key_labels();
        break;
      case action::ignore:
        break;
      case action::refuse:
        accepted = false;
        break;
    }
    if (!accepted) ring_bell();
    if (row.then == afterwards::ends_insert) state.insert_mode = false;
    echo.redraw(state);
  }
}

}  // namespace tarvik
