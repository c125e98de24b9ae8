// A small program over the terminal classes alone, for the end-to-end tests
// of raw mode, drawing, keys, resizes and signals without a whole program:
// it shows "probe ready" on a blue screen, then names on row 2 each key it
// reads. "q" ends it with 0, a signal with 128 + its number, the terminal's
// loss with 3.
#include <string>

#include "fakes/key_text.h"
#include "support/platform/posix/posix_waiter.h"
#include "support/platform/posix/signals.h"
#include "support/platform/presenter.h"
#include "support/platform/terminal/terminal_keyboard.h"
#include "support/platform/terminal/terminal_screen.h"
#include "support/platform/terminal/tty.h"

namespace {

using namespace tarvik;

constexpr std::uint8_t green_on_blue = 0x1A;

void write_row(text_screen& screen, int row, const std::string& text) {
  for (int column = 1; column <= screen_columns; ++column) {
    const std::size_t i = static_cast<std::size_t>(column - 1);
    screen.at(row, column) = {static_cast<std::uint8_t>(i < text.size() ? text[i] : ' '),
                              green_on_blue};
  }
}

}  // namespace

int main() {
  install_signal_recording();
  tty terminal;
  if (!terminal.enter_raw_mode()) return 2;
  posix_waiter waits(0);
  terminal_screen device(terminal);
  presenter display(device, waits);
  terminal_keyboard terminal_keys(terminal, waits);
  presented_keyboard keys(terminal_keys, display);

  text_screen screen;
  screen.cells.fill(cell{' ', green_on_blue});
  screen.changes.push_back({screen_change::kind::clear, green_on_blue});
  write_row(screen, 1, "probe ready");
  screen.cursor = cursor_shape::underline;
  screen.cursor_row = 3;
  screen.cursor_column = 1;

  int status = 0;
  for (;;) {
    display.present(screen);
    screen.changes.clear();  // shown: the screen's owner forgets them
    const key k = keys.read_key();
    if (k.kind == key_kind::signal) {
      status = 128 + k.code;
      break;
    }
    if (k.kind == key_kind::end_of_input) {
      status = 3;
      break;
    }
    if (k == key::character('q')) break;
    if (k == key::character('b')) display.bell();
    write_row(screen, 2, testing::key_text(k));
  }
  screen.cursor_row = 4;
  display.restore(screen);
  restore_signal_handling();
  return status;
}
