#pragma once
// A display that keeps what a plain-text output would show, and counts.
#include <string>
#include <vector>

#include "support/platform/text_screen.h"

namespace tarvik::testing {

class memory_display : public display {
 public:
  void text_written(std::string_view text) override { plain.append(text); }
  void line_ended() override { plain += '\n'; }
  void present(const text_screen& screen) override {
    ++frames;
    changes_seen.insert(changes_seen.end(), screen.changes.begin(), screen.changes.end());
  }
  void bell() override { ++bells; }
  void restore(const text_screen& screen) override {
    ++restores;
    last_screen = screen;
  }

  std::string plain;
  int frames = 0;
  int bells = 0;
  int restores = 0;
  text_screen last_screen;  // as the program ended
  std::vector<screen_change> changes_seen;
};

// A row's text as the screen holds it: `text` filled with blanks to 80.
std::string padded(std::string text);
// The text of one screen row (1 to 25), trailing blanks kept.
std::string row_text(const text_screen& screen, int row);
// The attribute of a cell.
inline int attribute_at(const text_screen& screen, int row, int column) {
  return screen.at(row, column).attribute;
}

}  // namespace tarvik::testing
