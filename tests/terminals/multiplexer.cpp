/*
 * Splits a dump at its newlines; a final newline adds no extra row.
 */
#include "terminals/multiplexer.h"

namespace tarvik::testing {

std::vector<std::string> rows_of(std::string_view dump) {
  std::vector<std::string> rows;
  while (!dump.empty()) {
    const std::size_t end = dump.find('\n');
    std::string row(dump.substr(0, end));
    // For an all-blank row npos + 1 wraps to 0, so everything is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
    if (end == std::string_view::npos) break;
    dump.remove_prefix(end + 1);
  }
  return rows;
}

}  // namespace tarvik::testing
