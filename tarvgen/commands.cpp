#include "tarvgen/commands.h"

#include <array>
#include <string>

#include "support/console/console.h"
#include "support/input/read_input.h"
#include "support/errors/run_time_error.h"
#include "support/files/text_files.h"

namespace tarvgen {

using namespace tarvik;

namespace {

// The items of a library file, all read before any is written.
constexpr int library_size = 10;

// Every line is in the file when its command ends: open, write, close.
void append_line(const program_state& state, std::string_view text) {
  open_file(state.output_file_name, program_channel, file_mode::append);
  select_file_output(program_channel);
  write_file_text(text);
  end_file_line();
  close_files();
}

void append_number_line(const program_state& state, std::string_view before, float number,
                        std::string_view after) {
  open_file(state.output_file_name, program_channel, file_mode::append);
  select_file_output(program_channel);
  write_file_text(before);
  write_file_number(number);
  write_file_text(after);
  end_file_line();
  close_files();
}

void text_line(const program_state& state, const keyword_entry& entry) {
  if (!entry.note.empty()) print_text(entry.note, line_end::yes);
  const std::string reply = read_text(entry.prompt, entry.mark);
  append_line(state, std::string(entry.before) + reply + std::string(entry.after));
}

void number_line(const program_state& state, const keyword_entry& entry) {
  const float reply = read_number(entry.prompt, entry.mark);
  append_number_line(state, entry.before, reply, entry.after);
}

void array_line(const program_state& state, const keyword_entry& entry) {
  const std::string name = read_text(entry.prompt, entry.mark);
  const float elements = read_number(array_elements_prompt);
  append_number_line(state, name + "(", elements, ")");
}

// The file is opened before the second question, so a file that cannot be
// opened ends the program before that question shows.
void colour_line(const program_state& state, const keyword_entry& entry) {
  const float foreground = read_number(entry.prompt, entry.mark);
  open_file(state.output_file_name, program_channel, file_mode::append);
  const float background = read_number(background_prompt);
  select_file_output(program_channel);
  write_file_text(entry.before);
  write_file_number(foreground);
  write_file_text(entry.after);
  write_file_number(background);
  end_file_line();
  close_files();
}

// Inside a block the keyword table is not consulted: every line is a comment.
void comment_block(const program_state& state, const keyword_entry& entry) {
  std::string comment_text;
  do {
    comment_text = read_text(entry.prompt, entry.mark);
    append_line(state, "'" + comment_text);
  } while (comment_text != "-/");
}

// All ten items are read before anything is written: all ten lines or none.
void include_file(const program_state& state, const keyword_entry& entry) {
  const std::string include_file_name = read_text(entry.prompt, entry.mark);
  std::array<std::string, library_size> library_texts;
  open_file(include_file_name, program_channel, file_mode::input);
  for (std::string& text : library_texts) {
    select_file_input(program_channel);
    text = read_file_item();
    end_file_input();
  }
  close_files();
  open_file(state.output_file_name, program_channel, file_mode::append);
  for (const std::string& text : library_texts) {
    select_file_output(program_channel);
    write_file_text(text);
    end_file_line();
  }
  close_files();
}

}  // namespace

void run_command(const program_state& state, const keyword_entry& entry) {
  switch (entry.kind) {
    case command_kind::fixed_line:
      append_line(state, entry.before);
      break;
    case command_kind::text_line:
      text_line(state, entry);
      break;
    case command_kind::number_line:
      number_line(state, entry);
      break;
    case command_kind::array_line:
      array_line(state, entry);
      break;
    case command_kind::colour_line:
      colour_line(state, entry);
      break;
    case command_kind::comment_block:
      comment_block(state, entry);
      break;
    case command_kind::include_file:
      include_file(state, entry);
      break;
    case command_kind::system_end:
      end_program();
  }
}

void answer_syntax_error() {
  set_colours(20);
  print_text("Syntax error", line_end::yes);
  play_notes("d");
  print_text("", line_end::yes);
}

}  // namespace tarvgen
