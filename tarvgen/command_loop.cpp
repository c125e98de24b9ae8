#include "tarvgen/command_loop.h"

#include <string>

#include "support/console/console.h"
#include "support/input/read_input.h"
#include "tarvgen/commands.h"
#include "tarvgen/keyword_table.h"

namespace tarvgen {

using namespace tarvik;

const keyword_entry* find_keyword(std::string_view word) {
  for (const keyword_entry& entry : keyword_table) {
    // Case counts: "End function" matches, "end function" does not.
    if (entry.word == word) return &entry;
  }
  return nullptr;
}

void command_loop(const program_state& state) {
  for (;;) {
    set_colours(10, 1);
    select_text_screen(0);
    const std::string command_text = read_text("");
    if (const keyword_entry* entry = find_keyword(command_text)) {
      run_command(state, *entry);
    } else {
      answer_syntax_error();
    }
  }
}

}  // namespace tarvgen
