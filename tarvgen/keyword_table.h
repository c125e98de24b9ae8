#pragma once
// The generator's command words, in their fixed order, with what each asks
// and the line it builds. Held as data; the actions read it.
#include <array>
#include <string_view>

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

struct keyword_entry {
  std::string_view word;
  command_kind kind;
  std::string_view prompt = {};
  bool add_question_mark = false;
  std::string_view before = {};
  std::string_view after = {};
  std::string_view note = {};  // a line printed before the prompt
};

// clang-format off
inline constexpr std::array<keyword_entry, 31> keyword_table = {{
    {"end type", command_kind::fixed_line, {}, false, "end type"},
    {"/-", command_kind::comment_block, {}, true},
    {"array", command_kind::array_line, "Array name? ", false, {}, {}, {}},
    {"data", command_kind::text_line, "You will have to insert them into the BASIC file)?", false,
     "Data ", {}, "Data(NOTE:Commas are not allowed in Tarvik_1"},
    {"read", command_kind::text_line, "read what (ex. read name)? ", false, "Read "},
    {"dim", command_kind::text_line, "Dimension variable ", false, "dim "},
    {"vartype", command_kind::text_line, "type name? ", false, "Type "},
    {"newfolder", command_kind::text_line, "Folder name? ", false, "mkdir "},
    {"removedir", command_kind::text_line, "Directory/Folder? ", false, "rmdir "},
    {"include", command_kind::include_file, "Include which file? ", true},
    {"prnt", command_kind::text_line, {}, true, "print \"", "\""},
    {"input", command_kind::text_line, {}, true, "input "},
    {"var", command_kind::text_line, {}, true, {}},
    {"colour", command_kind::colour_line, {}, true, "Color ", ","},
    {"color", command_kind::colour_line, {}, true, "Color ", ","},
    {"prntvar", command_kind::text_line, {}, true, "Print "},
    {"music", command_kind::text_line, {}, true, "Play \"", "\""},
    {"sub", command_kind::text_line, {}, true, "Sub "},
    {"end sub", command_kind::fixed_line, {}, false, "End sub"},
    {"goto", command_kind::number_line, {}, true, "Goto "},
    {"label", command_kind::number_line, {}, true, {}, ":"},
    {">", command_kind::fixed_line, {}, false, "'End"},
    {"cls", command_kind::fixed_line, {}, false, "cls"},
    {"function", command_kind::text_line, {}, true, "Function "},
    {"End function", command_kind::fixed_line, {}, false, "End function"},
    {"for", command_kind::text_line, {}, true, "For "},
    {"system", command_kind::system_end},
    {"if", command_kind::text_line, {}, true, "if "},
    {"do", command_kind::fixed_line, {}, false, "do"},
    {"loop", command_kind::fixed_line, {}, false, "loop"},
    {"next", command_kind::fixed_line, {}, false, "next"},
}};
// clang-format on

inline constexpr std::string_view array_elements_prompt = "elements?";
inline constexpr std::string_view background_prompt = "Back ground colour (enter for none)?";

// The first entry whose word equals `word` exactly, or nullptr.
const keyword_entry* find_keyword(std::string_view word);

}  // namespace tarvgen
