#pragma once
// The screen device of a real terminal (support/platform/screen_device.h):
// each frame goes out as the renderer's bytes in one write. Before the first
// clear, a program started on the terminal's last row scrolls the window
// first, and its plain lines scroll above row 25, which stays the program's.
// A stop from outside puts the terminal back as at an end and takes it again
// once continued.
#include <optional>
#include <string>

#include "support/platform/screen_device.h"
#include "support/platform/terminal/renderer.h"
#include "support/platform/terminal/tty.h"
#include "support/platform/waiter.h"

namespace tarvik {

class terminal_screen final : public screen_device {
 public:
  // The tty stays the caller's; its mode is put back by finish().
  explicit terminal_screen(tty& terminal, terminal_capabilities capabilities = {});

  std::string_view window_word() const override { return "terminal"; }
  blink_drawing blink() const override;
  window_look look_at_window(bool told) override;
  void fit_screen(const screen_area& area) override;
  void forget_picture(std::uint8_t blank, bool fits) override;
  void write_plain(plain_lines lines) override;
  void claim(std::uint8_t clear_attribute, bool fits) override;
  void draw(const text_screen& frame) override;
  void show_notice(std::span<const placed_text> lines) override;
  void bell() override;
  void finish(const text_screen* frame) override;
  void finish_plain(plain_lines lines) override;

  void leave_for_stop() override;
  void back_after_stop() override;

 private:
  void start_output();
  std::string plain_bytes(plain_lines lines);

  tty& terminal_;
  terminal_capabilities capabilities_;
  renderer renderer_;
  // The size at start: whether plain lines can reach row 25.
  std::optional<terminal_size> first_size_;
  const text_screen* frame_ = nullptr;  // the frame shown, if a frame is what shows
  bool started_ = false;
  bool region_set_ = false;  // rows 1 to 24 scroll, before the first clear
  bool claimed_ = false;
  bool stopped_ = false;  // put back for a stop from outside
  bool finished_ = false;
};

}  // namespace tarvik
