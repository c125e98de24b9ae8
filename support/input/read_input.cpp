/*
 * Prompts for a line, converts it to text or a number, and asks again until the whole line is
 * accepted. read_text and read_number supply only the conversion; the shared loop handles prompt,
 * line end and retry. Lines come from the line editor or, where the keyboard delivers whole lines,
 * straight from it.
 */
#include "support/input/read_input.h"

#include <optional>
#include <utility>

#include "support/console/console.h"
#include "support/input/input_items.h"
#include "support/errors/run_time_error.h"
#include "support/line_editor/edit_line.h"
#include "support/platform/keyboard.h"

namespace tarvik {
namespace {

void redo_from_start(bool overflow) {
  end_line();
  if (overflow) {
    write_text("Overflow");
    end_line();
  }
  write_text("Redo from start");
  end_line();
}

// The value that `convert` makes of the first line it accepts.
template <typename Convert>
auto read_value(std::string_view prompt, question_mark mark, Convert convert) {
  for (;;) {
    write_text(prompt);
    if (mark == question_mark::added) write_text("? ");
    std::string line = take_entered_line();
    if (the_keyboard().echoes_lines()) end_echoed_line();
    else end_line();
    bool overflow = false;
    // An empty line is accepted: it gives an empty text or the number 0.
    if (auto value = convert(line, overflow)) return std::move(*value);
    redo_from_start(overflow);
  }
}

}  // namespace

std::string take_entered_line() {
  keyboard& keys = the_keyboard();
  if (!keys.delivers_lines()) return edit_line();
  if (!keys.key_waiting()) present_screen();
  std::optional<std::string> line = keys.read_line();
  if (!line) {
    // Checked before raising, or a signal would be reported as the end of input.
    if (int signal_number = keys.pending_signal()) end_on_signal(signal_number);
    raise_error(run_time_error::input_past_end_of_file);
  }
  // Cut before it is shown, so that screen and conversion get the same text.
  if (line->size() > longest_entered_line) line->resize(longest_entered_line);
  if (keys.echoes_lines()) write_cells(*line);
  else write_text(*line);
  return *line;
}

std::string read_text(std::string_view prompt, question_mark mark) {
  return read_value(prompt, mark, [](const std::string& line, bool&) {
    text_item_result item = text_item(line);
    // Only one item may fill the line: "a,b" stops at the comma and is asked for again.
    if (item.terminator != end_of_line) return std::optional<std::string>();
    return std::optional<std::string>(std::move(item.value));
  });
}

float read_number(std::string_view prompt, question_mark mark) {
  return read_value(prompt, mark, [](const std::string& line, bool& overflow) {
    number_item_result item = number_item(line);
    // Set before the refusal so the retry can say why: "40000%" exceeds 32767 and prints
    // "Overflow" first, "12x" does not.
    overflow = item.overflow;
    if (item.overflow || item.terminator != end_of_line) return std::optional<float>();
    return std::optional<float>(item.value);
  });
}

}  // namespace tarvik
