#pragma once
// The screen as plain text, for a standard output that is not a terminal:
// the characters written (in UTF-8, as a terminal shows them) and the line
// ends asked for, nothing else.
#include <string>

#include "support/platform/text_screen.h"

namespace tarvik {

class plain_output : public display {
 public:
  explicit plain_output(int fd) : fd_(fd) {}
  ~plain_output() override { flush(); }

  void text_written(std::string_view text) override;
  void line_ended() override;
  void present(const text_screen& screen) override;
  void restore(const text_screen& screen) override;

 private:
  void flush();
  int fd_;
  std::string pending_;
};

}  // namespace tarvik
