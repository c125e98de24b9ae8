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
    {"end type", command_kind::fixed_line, {}, question_mark::none, "end type"},
    {"/-", command_kind::comment_block, {}, question_mark::added},
    {"array", command_kind::array_line, "Array name? ", question_mark::none, {}, {}, {}},
    {"data", command_kind::text_line, "You will have to insert them into the BASIC file)?", question_mark::none,
     "Data ", {}, "Data(NOTE:Commas are not allowed in Tarvik_1"},
    {"read", command_kind::text_line, "read what (ex. read name)? ", question_mark::none, "Read "},
    {"dim", command_kind::text_line, "Dimension variable ", question_mark::none, "dim "},
    {"vartype", command_kind::text_line, "type name? ", question_mark::none, "Type "},
    {"newfolder", command_kind::text_line, "Folder name? ", question_mark::none, "mkdir "},
    {"removedir", command_kind::text_line, "Directory/Folder? ", question_mark::none, "rmdir "},
    {"include", command_kind::include_file, "Include which file? ", question_mark::added},
    {"prnt", command_kind::text_line, {}, question_mark::added, "print \"", "\""},
    {"input", command_kind::text_line, {}, question_mark::added, "input "},
    {"var", command_kind::text_line, {}, question_mark::added, {}},
    {"colour", command_kind::colour_line, {}, question_mark::added, "Color ", ","},
    {"color", command_kind::colour_line, {}, question_mark::added, "Color ", ","},
    {"prntvar", command_kind::text_line, {}, question_mark::added, "Print "},
    {"music", command_kind::text_line, {}, question_mark::added, "Play \"", "\""},
    {"sub", command_kind::text_line, {}, question_mark::added, "Sub "},
    {"end sub", command_kind::fixed_line, {}, question_mark::none, "End sub"},
    {"goto", command_kind::number_line, {}, question_mark::added, "Goto "},
    {"label", command_kind::number_line, {}, question_mark::added, {}, ":"},
    {">", command_kind::fixed_line, {}, question_mark::none, "'End"},
    {"cls", command_kind::fixed_line, {}, question_mark::none, "cls"},
    {"function", command_kind::text_line, {}, question_mark::added, "Function "},
    {"End function", command_kind::fixed_line, {}, question_mark::none, "End function"},
    {"for", command_kind::text_line, {}, question_mark::added, "For "},
    {"system", command_kind::system_end},
    {"if", command_kind::text_line, {}, question_mark::added, "if "},
    {"do", command_kind::fixed_line, {}, question_mark::none, "do"},
    {"loop", command_kind::fixed_line, {}, question_mark::none, "loop"},
    {"next", command_kind::fixed_line, {}, question_mark::none, "next"},
}};
// clang-format on

inline constexpr std::string_view array_elements_prompt = "elements?";
inline constexpr std::string_view background_prompt = "Back ground colour (enter for none)?";

// The first entry whose word equals `word` exactly, or nullptr.
const keyword_entry* find_keyword(std::string_view word);

}  // namespace tarvgen
