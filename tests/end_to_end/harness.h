#pragma once
// A real program in a pseudo-terminal, rendered by a terminal emulator: start
// it in a folder, type keys as a terminal encodes them, let the screen settle,
// then check cells, colours, the cursor, files, the terminal's modes and the
// exit status.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <utility>
#include <vector>

#include "end_to_end/emulator.h"
#include "fakes/temp_folder.h"

namespace tarvik::testing {

using namespace std::chrono_literals;

struct exit_result {
  bool exited = false;  // false: ended by a signal
  int status = 0;       // the exit status, or the signal's number
};

class terminal_session {
 public:
  // Starts `program` with no arguments in `folder`, in a pseudo-terminal of
  // rows x columns in the usual cooked mode, with TERM=`term`. The standard
  // error is the terminal too, or `standard_error` where given.
  terminal_session(const std::filesystem::path& program, const std::filesystem::path& folder,
                   int rows = 25, int columns = 80, int standard_error = -1,
                   std::string_view term = "xterm-256color");
  ~terminal_session();  // a program still running is killed
  terminal_session(const terminal_session&) = delete;
  terminal_session& operator=(const terminal_session&) = delete;

  // Keys, encoded by the emulator's keyboard as a terminal sends them.
  void type(std::string_view utf8_text);  // every character, unmodified
  void press(VTermKey key, VTermModifier modifiers = VTERM_MOD_NONE);
  void press_character(char32_t character, VTermModifier modifiers);
  void send_bytes(std::string_view raw);
  // The line typed, then Enter.
  void enter(std::string_view line);

  // Feeds the program's output to the emulator until nothing came for `quiet`
  // after the last output or key; false when `limit` passed first.
  bool settle(std::chrono::milliseconds quiet = 150ms, std::chrono::milliseconds limit = 10s);
  // Feeds output until `condition` holds on the screen; false at `limit`.
  bool wait_until(const std::function<bool(const emulator&)>& condition,
                  std::chrono::milliseconds limit = 10s);
  // Until row `row` holds `text` somewhere.
  bool wait_for_text(int row, std::string_view text, std::chrono::milliseconds limit = 10s);
  // Until the cursor shows on row `row`, column `column` (both from 1): where
  // a program waits for a key.
  bool wait_for_cursor(int row, int column, std::chrono::milliseconds limit = 10s);

  const emulator& screen() const { return screen_; }
  // The program's process id, for instance to wait for its end without
  // reaping it (waitid with WNOWAIT); wait_exit still reaps it.
  pid_t process_id() const { return child_; }
  // Every byte the program wrote to the terminal.
  const std::string& output() const { return output_; }

  // From now on the terminal answers the kitty keyboard protocol's query
  // (CSI ? u) with "CSI ? 0 u", before its device attributes, as kitty does.
  void act_as_kitty_terminal() { kitty_ = true; }
  // How the terminal answers the program's queries: at once (the default),
  // `delay` after each query (a slow link), or never (nullopt: an expect
  // script, an editor's terminal window).
  void answer_queries_after(std::optional<std::chrono::milliseconds> delay) {
    answer_delay_ = delay;
  }
  // Answers made and not yet sent to the program.
  std::size_t answers_held() const { return delayed_answers_.size(); }
  // Bytes written to the terminal by someone else (a shell's message).
  void others_write(std::string_view bytes) { screen_.feed(bytes); }
  // What was typed and is still unread in the terminal, taken out of it.
  std::string take_unread_input();
  // How many typed bytes the program has not read yet, left where they are.
  std::size_t unread_input_bytes() const;

  // Changes the terminal's size; the program gets SIGWINCH.
  void resize(int rows, int columns);
  void send_signal(int number);
  // Closes the terminal: the program's terminal goes away (and it gets SIGHUP).
  void hang_up();

  // Waits for the program to end, feeding its output meanwhile; nothing when
  // it still runs at `limit`.
  std::optional<exit_result> wait_exit(std::chrono::milliseconds limit = 10s);
  // Types `key` again and again until the program ends: the key wait drops
  // what is typed during its pause, so the first key it takes ends it. A
  // key goes only when the last one was read and the program still has the
  // terminal. Nothing when it still runs at `limit`.
  std::optional<exit_result> type_until_exit(std::string_view key,
                                             std::chrono::milliseconds limit = 10s);

  // The terminal's modes now, and as they were before the program started.
  termios modes() const;
  const termios& initial_modes() const { return initial_modes_; }

 private:
  // Reads what the program wrote, waiting up to `wait`; true if anything came.
  bool pump(std::chrono::milliseconds wait);
  // Answers to the program's queries, sent as the terminal is set to answer.
  void answer(std::string bytes);
  void send_due_answers();

  emulator screen_;
  int master_ = -1;
  int slave_ = -1;  // kept open so that the modes can be read after the end
  pid_t child_ = -1;
  std::optional<exit_result> result_;
  termios initial_modes_{};
  std::string output_;
  bool kitty_ = false;
  std::size_t kitty_queries_answered_ = 0;
  std::optional<std::chrono::milliseconds> answer_delay_ = std::chrono::milliseconds(0);
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> delayed_answers_;
  std::chrono::steady_clock::time_point last_activity_;
};

// Equal in every flag and control character that a program may change.
bool same_modes(const termios& a, const termios& b);

// The bytes of a file; nothing when it cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& file);

// A BASIC file's lines after its two header lines, or "(no header) " and
// the whole file where they are missing.
std::string file_tail(const temp_folder& folder, const char* name = "OUT.BAS");

}  // namespace tarvik::testing
