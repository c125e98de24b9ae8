// The generator's keyword table as text, for the manual page check: one
// line per entry, in table order, its fields apart by the unit separator
// (code 31): word, prompt, "true" when "? " is added, before, after, note.
#include <iostream>

#include "tarvgen/keyword_table.h"

int main() {
  constexpr char separator = '\037';
  for (const tarvgen::keyword_entry& entry : tarvgen::keyword_table) {
    std::cout << entry.word << separator << entry.prompt << separator
              << (entry.mark == tarvik::question_mark::added ? "true" : "false") << separator
              << entry.before << separator << entry.after << separator << entry.note << '\n';
  }
  return std::cout.flush() ? 0 : 1;
}
