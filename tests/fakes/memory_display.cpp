/*
 * Builds full-width row strings for comparing screens; padded also cuts a text that is longer than
 * the row.
 */
#include "fakes/memory_display.h"

namespace tarvik::testing {

std::string padded(std::string text) {
  text.resize(screen_columns, ' ');
  return text;
}

std::string row_text(const text_screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= screen_columns; ++column) {
    text += static_cast<char>(screen.at(row, column).character);
  }
  return text;
}

}  // namespace tarvik::testing
