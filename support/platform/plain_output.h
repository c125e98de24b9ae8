#pragma once
// The screen as plain text, for a standard output that is not a terminal:
// the characters written (in UTF-8, as a terminal shows them) and the line
// ends asked for, nothing else.
#include <string>

#include "support/platform/text_screen.h"
#include "support/platform/waiter.h"

namespace tarvik {

class plain_output : public display {
 public:
  // Output that stops being taken (a pipe nobody reads) waits through
  // `waits`, so that an ending signal still ends the program.
  explicit plain_output(int fd, waiter* waits = nullptr) : fd_(fd), waits_(waits) {}
  ~plain_output() override { flush(); }

  void text_written(std::string_view text) override;
  void line_ended() override;
  bool shows_cells() const override { return false; }
  void present(const text_screen& screen) override;
  void restore(const text_screen& screen) override;

 private:
  void flush();
  int fd_;
  waiter* waits_;
  bool abandoned_ = false;  // a signal ended the program while the output was stuck
  std::string pending_;
};

}  // namespace tarvik
