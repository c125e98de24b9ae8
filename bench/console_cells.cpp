// What typing costs the Windows console: cells handed to WriteConsoleOutputW
// per typed character, each key shown before the next (steady typing), in
// overwrite and in insert mode. Run in a console (under Wine: in a terminal);
// the result goes to the file named by the first argument.
#include <windows.h>

#include <cstdio>
#include <deque>
#include <string>

#include "support/console/console.h"
#include "support/line_editor/edit_line.h"
#include "support/platform/keyboard.h"
#include "support/platform/presenter.h"
#include "support/platform/windows/console_screen.h"
#include "support/platform/windows/console_waiter.h"
#include "support/platform/windows/windows_clock.h"
#include "fakes/test_run.h"

namespace tarvik {

// What the benchmark reads of the device: the cells it handed to the console.
class console_screen_peer {
 public:
  static std::size_t cells_written(const console_screen& device) { return device.cells_written_; }
};

namespace {

class queued_keyboard : public keyboard {
 public:
  key read_key() override {
    key k = keys.front();
    keys.pop_front();
    return k;
  }
  bool key_waiting() override { return false; }  // every key is shown before the next
  void discard_typed_ahead() override {}
  std::deque<key> keys;
};

// The devices of one run: the display, the keys given, a clock.
double cells_per_key(presenter& shown, console_screen& device, console_waiter& waits, bool insert) {
  queued_keyboard keys;
  windows_clock clock(waits);
  run_time session(testing::console_devices(shown, keys, clock));
  run_time_scope installed(session);
  clear_screen();
  present_screen();
  constexpr int typed = 60;
  // Half the line typed first, the cursor taken back to its start, then the
  // counted keys typed over (or into) it.
  for (int i = 0; i < typed; ++i) keys.keys.push_back(key::character('a' + i % 26));
  keys.keys.push_back(key::special(extended_key::home));
  if (insert) keys.keys.push_back(key::special(extended_key::ins));
  const std::size_t setup = keys.keys.size();
  for (int i = 0; i < typed; ++i) keys.keys.push_back(key::character('A' + i % 26));
  keys.keys.push_back(key::character('\r'));
  std::size_t counted_from = 0;
  // Count from the first counted key on.
  class counted_keyboard : public keyboard {
   public:
    counted_keyboard(queued_keyboard& inner, console_screen& shown, std::size_t setup,
                     std::size_t& from)
        : inner_(inner), shown_(shown), setup_(setup), from_(from) {}
    key read_key() override {
      if (read_++ == setup_) from_ = console_screen_peer::cells_written(shown_);
      return inner_.read_key();
    }
    bool key_waiting() override { return false; }
    void discard_typed_ahead() override {}

   private:
    queued_keyboard& inner_;
    console_screen& shown_;
    std::size_t setup_, read_ = 0;
    std::size_t& from_;
  } counted(keys, device, setup, counted_from);
  session.devices.keys = &counted;
  edit_line();
  return static_cast<double>(console_screen_peer::cells_written(device) - counted_from) / typed;
}

}  // namespace
}  // namespace tarvik

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  tarvik::console_waiter waits;
  tarvik::console_screen device(GetStdHandle(STD_OUTPUT_HANDLE));
  tarvik::presenter shown(device, waits);
  const double overwrite = tarvik::cells_per_key(shown, device, waits, false);
  const double insert = tarvik::cells_per_key(shown, device, waits, true);
  shown.restore(tarvik::text_screen{});
  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out, "console cells per typed key: overwrite %.2f, insert %.2f\n", overwrite,
               insert);
  std::fclose(out);
  return 0;
}
