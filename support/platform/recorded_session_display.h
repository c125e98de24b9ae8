#pragma once
// A recorded session (`tarvgen > session.log` at a terminal): the screen is
// drawn on the keyboard's terminal as when both ends are terminals, and the
// standard output gets the plain transcript of the same run.
#include "support/platform/text_screen.h"

namespace tarvik {

class recorded_session_display : public display {
 public:
  // Both stay the caller's.
  recorded_session_display(display& screen, display& transcript)
      : screen_(screen), transcript_(transcript) {}

  void text_written(std::string_view text) override {
    screen_.text_written(text);
    transcript_.text_written(text);
  }
  void line_ended() override {
    screen_.line_ended();
    transcript_.line_ended();
  }
  void present(const text_screen& screen) override {
    transcript_.present(screen);
    screen_.present(screen);
  }
  void bell() override { screen_.bell(); }
  bool screen_shown() const override { return screen_.screen_shown(); }
  void restore(const text_screen& screen) override {
    transcript_.restore(screen);
    screen_.restore(screen);
  }

 private:
  display& screen_;
  display& transcript_;
};

}  // namespace tarvik
