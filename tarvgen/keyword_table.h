#pragma once
// The generator's command words, in their fixed order, with what each asks
// and the line it builds. Held as data; the actions read it.
#include <array>
#include <string_view>

#include "support/input/read_input.h"

namespace tarvgen {

enum class command_kind {
  fixed_line,     // appends `before` alone
  text_line,      // asks for a text: before + text + after
  number_line,    // asks for a number: before + number + after
  array_line,     // a text, then a number: text + "(" + number + ")"
  colour_line,    // two numbers, the file open while the second is asked
  comment_block,  // "'" + every line typed, up to and with "-/"
  include_file,   // ten items of a library file
  system_end,     // ends the program
};

using tarvik::question_mark;

struct keyword_entry {
  std::string_view word;
  command_kind kind;
  std::string_view prompt = {};
  question_mark mark = question_mark::none;
  std::string_view before = {};
  std::string_view after = {};
  std::string_view note = {};  // a line printed before the prompt
};

// clang-format off
inline constexpr std::array<keyword_entry, 31> keyword_table = {{
    {.word = "end type", .kind = command_kind::fixed_line, .before = "end type"},
    {.word = "/-", .kind = command_kind::comment_block, .mark = question_mark::added},
    {.word = "array", .kind = command_kind::array_line, .prompt = "Array name? "},
    {.word = "data", .kind = command_kind::text_line,
     .prompt = "You will have to insert them into the BASIC file)?", .before = "Data ",
     .note = "Data(NOTE:Commas are not allowed in Tarvik_1"},
    {.word = "read", .kind = command_kind::text_line, .prompt = "read what (ex. read name)? ",
     .before = "Read "},
    {.word = "dim", .kind = command_kind::text_line, .prompt = "Dimension variable ",
     .before = "dim "},
    {.word = "vartype", .kind = command_kind::text_line, .prompt = "type name? ",
     .before = "Type "},
    {.word = "newfolder", .kind = command_kind::text_line, .prompt = "Folder name? ",
     .before = "mkdir "},
    {.word = "removedir", .kind = command_kind::text_line, .prompt = "Directory/Folder? ",
     .before = "rmdir "},
    {.word = "include", .kind = command_kind::include_file, .prompt = "Include which file? ",
     .mark = question_mark::added},
    {.word = "prnt", .kind = command_kind::text_line, .mark = question_mark::added,
     .before = "print \"", .after = "\""},
    {.word = "input", .kind = command_kind::text_line, .mark = question_mark::added,
     .before = "input "},
    {.word = "var", .kind = command_kind::text_line, .mark = question_mark::added},
    {.word = "colour", .kind = command_kind::colour_line, .mark = question_mark::added,
     .before = "Color ", .after = ","},
    {.word = "color", .kind = command_kind::colour_line, .mark = question_mark::added,
     .before = "Color ", .after = ","},
    {.word = "prntvar", .kind = command_kind::text_line, .mark = question_mark::added,
     .before = "Print "},
    {.word = "music", .kind = command_kind::text_line, .mark = question_mark::added,
     .before = "Play \"", .after = "\""},
    {.word = "sub", .kind = command_kind::text_line, .mark = question_mark::added,
     .before = "Sub "},
    {.word = "end sub", .kind = command_kind::fixed_line, .before = "End sub"},
    {.word = "goto", .kind = command_kind::number_line, .mark = question_mark::added,
     .before = "Goto "},
    {.word = "label", .kind = command_kind::number_line, .mark = question_mark::added,
     .after = ":"},
    {.word = ">", .kind = command_kind::fixed_line, .before = "'End"},
    {.word = "cls", .kind = command_kind::fixed_line, .before = "cls"},
    {.word = "function", .kind = command_kind::text_line, .mark = question_mark::added,
     .before = "Function "},
    {.word = "End function", .kind = command_kind::fixed_line, .before = "End function"},
    {.word = "for", .kind = command_kind::text_line, .mark = question_mark::added,
     .before = "For "},
    {.word = "system", .kind = command_kind::system_end},
    {.word = "if", .kind = command_kind::text_line, .mark = question_mark::added, .before = "if "},
    {.word = "do", .kind = command_kind::fixed_line, .before = "do"},
    {.word = "loop", .kind = command_kind::fixed_line, .before = "loop"},
    {.word = "next", .kind = command_kind::fixed_line, .before = "next"},
}};
// clang-format on

inline constexpr std::string_view array_elements_prompt = "elements?";
inline constexpr std::string_view background_prompt = "Back ground colour (enter for none)?";

// The first entry whose word equals `word` exactly, or nullptr.
const keyword_entry* find_keyword(std::string_view word);

}  // namespace tarvgen
