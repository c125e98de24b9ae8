#include "support/line_editor/edit_line.h"

#include <optional>

#include "support/console/console.h"
#include "support/errors/run_time_error.h"
#include "support/line_editor/line_state.h"
#include "support/platform/keyboard.h"

namespace tarvik {
namespace {

// A paste arrives faster than it can be shown: up to this many characters
// go into the line as one run and are drawn once.
constexpr std::size_t longest_pending_run = 16;

enum class action {
  type, enter, backspace, del, toggle_insert, tab, left, right, home, end,
  word_left, word_right, delete_to_end, erase, nothing, brk, labels, silent, refuse,
};

// Control codes 0 to 31 by the key they stand for on the keyboard; code 3
// (Ctrl-C) is the break key, which action_for takes first.
constexpr action control_actions[32] = {
    action::refuse,        action::type,          action::word_left,     action::refuse,
    action::type,          action::delete_to_end, action::word_right,    action::refuse,
    action::backspace,     action::tab,           action::nothing,       action::home,
    action::refuse,        action::enter,         action::end,           action::type,
    action::type,          action::type,          action::toggle_insert, action::type,
    action::labels,        action::erase,         action::type,          action::type,
    action::type,          action::type,          action::type,          action::erase,
    action::right,         action::left,          action::refuse,        action::refuse,
};

action action_for(const key& k) {
  if (is_break_key(k)) return action::brk;
  switch (k.kind) {
    case key_kind::character:
      return k.code < 32 ? control_actions[k.code] : action::type;
    case key_kind::extended:
      break;
    default:
      return action::refuse;
  }
  switch (k.extended) {
    case extended_key::left: return action::left;
    case extended_key::right: return action::right;
    case extended_key::home: return action::home;
    case extended_key::end: return action::end;
    case extended_key::ins: return action::toggle_insert;
    case extended_key::del: return action::del;
    case extended_key::ctrl_left: return action::word_left;
    case extended_key::ctrl_right: return action::word_right;
    case extended_key::ctrl_end: return action::delete_to_end;
    default: break;
  }
  if (k.extended >= extended_key::f1 && k.extended <= extended_key::f12) return action::silent;
  return action::refuse;
}

// Moves that leave insert mode off afterwards.
bool ends_insert_mode(action a) {
  switch (a) {
    case action::enter: case action::left: case action::right: case action::home:
    case action::end: case action::word_left: case action::word_right:
    case action::delete_to_end: case action::erase: case action::nothing:
      return true;
    default:
      return false;
  }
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

// The key held back by a pending run, or the next one from the keyboard.
// Either can be the end of the input or a signal.
key next_key(std::optional<key>& lookahead) {
  key k;
  if (lookahead) {
    k = *lookahead;
    lookahead.reset();
  } else {
    present_screen();
    k = the_keyboard().read_key();
  }
  if (k.kind == key_kind::signal) signal_end(k.code);
  if (k.kind == key_kind::end_of_input) raise_error(62);
  return k;
}

// Collects a run of typed characters that are already waiting.
std::string pending_run(const key& first, std::optional<key>& lookahead) {
  std::string run(1, static_cast<char>(first.code));
  keyboard& keys = the_keyboard();
  while (run.size() < longest_pending_run && keys.key_waiting()) {
    key k = keys.read_key();
    if (action_for(k) != action::type) {
      lookahead = k;
      break;
    }
    run += static_cast<char>(k.code);
  }
  return run;
}

}  // namespace

std::string edit_line() {
  line_state state;
  line_echo echo;
  std::optional<key> lookahead;
  for (;;) {
    set_cursor_shape(state.insert_mode ? cursor_shape::half_block : cursor_shape::underline);
    echo.move_to(state.edit_position);
    const key k = next_key(lookahead);
    set_cursor_shape(cursor_shape::hidden);
    const action a = action_for(k);
    bool accepted = true;
    switch (a) {
      case action::type: accepted = type_characters(state, pending_run(k, lookahead)); break;
      case action::enter:
        echo.move_to(state.edit_position);
        echo_entered_line(state.line_buffer);
        return state.line_buffer;
      case action::backspace: delete_left(state); break;
      case action::del: delete_here(state); break;
      case action::toggle_insert: state.insert_mode = !state.insert_mode; break;
      case action::tab: accepted = tab_to_next_stop(state); break;
      case action::left: move_left(state); break;
      case action::right: accepted = move_right(state); break;
      case action::home: move_home(state); break;
      case action::end: move_end(state); break;
      case action::word_left: word_left(state); break;
      case action::word_right: word_right(state); break;
      case action::delete_to_end: delete_to_end(state); break;
      case action::erase: erase_line(state); break;
      case action::brk:
        echo.move_to(state.line_buffer.size());
        echo_entered_line(state.line_buffer);
        break_end();
      case action::labels: toggle_function_key_labels(); break;
      case action::nothing: case action::silent: break;
      case action::refuse: accepted = false; break;
    }
    if (!accepted) ring_bell();
    if (ends_insert_mode(a)) state.insert_mode = false;
    echo.redraw(state);
  }
}

}  // namespace tarvik
