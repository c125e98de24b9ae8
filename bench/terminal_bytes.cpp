// What tarvgen costs a terminal: the bytes and write calls it sends for its
// start-up screen, per typed key, for a paste and for a scroll of the window,
// and how long it takes to its first question against starting /bin/true in
// the same pseudo-terminal. Runs the real program through the end-to-end
// harness; the write calls are counted by strace where it is installed and
// allowed to trace (bytes alone otherwise). Then the renderer alone, given
// the capabilities of the terminals terminfo describes: typing and deleting
// before a line's tail with and without insert/delete character, and a full
// repaint of tarvgen's start-up screen with and without background colour
// erase (GNU screen has none) and with 24-bit colour. Then the real program's
// blue screen under GNU screen's TERM values, and the time from Esc to its
// effect with the kitty keyboard protocol and with the legacy lone ESC.
//
// Usage: terminal_bytes [runs]   (start-up and Esc timings to take; default 20)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "end_to_end/harness.h"
#include "timing.h"
#include "support/platform/cp437.h"
#include "support/platform/terminal/renderer.h"
#include "support/platform/terminal/terminal_capabilities.h"

namespace {

using namespace tarvik::testing;
using wall = std::chrono::system_clock;
using steady = std::chrono::steady_clock;
using tarvik::bench::median;
using tarvik::bench::milliseconds_since;

// strace, if it is there and may trace here (containers often forbid ptrace).
std::optional<std::string> usable_strace() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"}) {
    if (::access(path, X_OK) != 0) continue;
    const std::string probe = std::string(path) + " -qq -o /dev/null /bin/true >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return std::string(path);
  }
  return std::nullopt;
}

double seconds_of(wall::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

// The times of the program's write calls to the terminal, from a trace made
// with -ttt -y: 1700000000.123456 write(5</dev/pts/3>, "...", 12) = 12. Any
// descriptor of the pseudo-terminal counts (the program writes its frames
// through one of its own) but the standard error's.
std::vector<double> terminal_write_times(const std::filesystem::path& trace) {
  std::vector<double> times;
  std::ifstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    double time = 0;
    std::string call;
    if (!(fields >> time >> call) || call.rfind("write(", 0) != 0) continue;
    const std::size_t path = call.find("</dev/pts/");
    if (path != std::string::npos && call.substr(6, path - 6) != "2") times.push_back(time);
  }
  return times;
}

// A stretch of output between two marks: one key, or a whole action.
struct stretch {
  std::size_t from, to;
};

// One measurement: its stretches (one per key, or one), and the bytes of new
// text to leave out of each.
struct measurement {
  std::string what;
  std::vector<stretch> parts;
  std::size_t text_bytes_each = 0;
  int characters = 0;  // the bytes are also given per character when not 0
};

// One tarvgen in a folder of its own, its output marked between measurements.
class marked_run {
 public:
  explicit marked_run(const std::optional<std::string>& strace)
      : start_(mark_now()), program_(wrapped(strace)), session_(program_, folder_.path()) {}

  terminal_session& session() { return session_; }

  // Lets the screen settle, then marks where the output stands.
  std::size_t settle_and_mark(std::chrono::milliseconds quiet = 30ms) {
    session_.settle(quiet);
    marks_.push_back(mark_now());
    marks_.back().bytes = session_.output().size();
    return marks_.size() - 1;
  }

  void require_cursor(int row, int column, const std::string& what) {
    if (!session_.wait_for_cursor(row, column, 20s)) {
      std::string rows;
      for (int r = 1; r <= 25; ++r) rows += session_.screen().row_text(r) + "|\n";
      throw std::runtime_error("timed out waiting for " + what + " (cursor at " +
                               std::to_string(row) + "," + std::to_string(column) +
                               "); the screen:\n" + rows);
    }
  }
  void enter(std::string_view line) { session_.enter(line); }

  // Ends the program, then reads its trace.
  void finish() {
    enter("system");
    if (!session_.wait_exit(20s)) throw std::runtime_error("tarvgen did not end after system");
    if (traced_) write_times_ = terminal_write_times(folder_.path() / "trace");
  }

  std::size_t bytes(stretch s) const { return mark_at(s.to).bytes - mark_at(s.from).bytes; }
  std::optional<int> writes(stretch s) const {
    if (!traced_) return std::nullopt;
    const double from = mark_at(s.from).time, to = mark_at(s.to).time;
    return static_cast<int>(std::count_if(write_times_.begin(), write_times_.end(),
                                          [&](double t) { return t > from && t <= to; }));
  }
  static constexpr std::size_t start_mark = static_cast<std::size_t>(-1);

 private:
  struct mark {
    double time;        // wall-clock seconds, as strace stamps its lines
    std::size_t bytes;  // output received so far
  };
  static mark mark_now() { return {seconds_of(wall::now()), 0}; }
  const mark& mark_at(std::size_t index) const {
    return index == start_mark ? start_ : marks_[index];
  }

  // The program itself, or a script that runs it under strace: the harness
  // starts a program without arguments.
  std::filesystem::path wrapped(const std::optional<std::string>& strace) {
    if (!strace) return TARVGEN_PATH;
    traced_ = true;
    const auto script = folder_.path() / "traced.sh";
    std::ofstream out(script);
    out << "#!/bin/sh\nexec " << *strace << " -qq -ttt -y -e trace=write -o '"
        << (folder_.path() / "trace").string() << "' '" << TARVGEN_PATH << "'\n";
    out.close();
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
  }

  temp_folder folder_;
  mark start_;
  std::vector<mark> marks_;
  bool traced_ = false;
  std::vector<double> write_times_;
  std::filesystem::path program_;
  terminal_session session_;
};

// Types `characters` one at a time at row `row` from `column`, each followed
// by the wait for its cursor; one stretch per key.
measurement per_key(marked_run& run, std::string what, const std::string& characters, int row,
                    int column) {
  measurement m{std::move(what), {}};
  m.characters = static_cast<int>(characters.size());
  std::size_t before = run.settle_and_mark();
  for (std::size_t i = 0; i < characters.size(); ++i) {
    run.session().type(characters.substr(i, 1));
    run.require_cursor(row, column + static_cast<int>(i) + 1, m.what);
    const std::size_t after = run.settle_and_mark();
    m.parts.push_back({before, after});
    before = after;
  }
  return m;
}

// Presses `key` `count` times on row `row`, the cursor moving `step` columns
// from `column` each time; one stretch per key.
measurement per_press(marked_run& run, std::string what, VTermKey key, int count, int row,
                      int column, int step) {
  measurement m{std::move(what), {}};
  m.characters = count;
  std::size_t before = run.settle_and_mark();
  for (int i = 1; i <= count; ++i) {
    run.session().press(key);
    run.require_cursor(row, column + i * step, m.what);
    const std::size_t after = run.settle_and_mark();
    m.parts.push_back({before, after});
    before = after;
  }
  return m;
}

std::string alphabet_run(std::size_t length, char first) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += static_cast<char>(first + i % 26);
  return text;
}

// The emulator's picture as the cell screen that would show it.
tarvik::text_screen screen_of(const emulator& shown) {
  constexpr int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // its own inverse
  auto pc_colour = [&](int index) { return index < 0 ? 0 : pc_of_ansi[index & 7] + (index & 8); };
  tarvik::text_screen screen;
  for (int row = 1; row <= tarvik::screen_rows; ++row) {
    for (int column = 1; column <= tarvik::screen_columns; ++column) {
      const std::string text = shown.text(row, column);
      std::uint8_t code = static_cast<std::uint8_t>(text[0]);
      if (text.size() > 1) {
        char32_t point = 0;  // a glyph's UTF-8, decoded
        const auto lead = static_cast<unsigned char>(text[0]);
        point = text.size() == 2 ? (lead & 0x1F) : (lead & 0x0F);
        for (std::size_t i = 1; i < text.size(); ++i) point = (point << 6) | (text[i] & 0x3F);
        code = tarvik::unicode_to_cp437(point).value_or('?');
      }
      const int attribute = pc_colour(shown.foreground(row, column)) |
                            (pc_colour(shown.background(row, column)) & 7) << 4 |
                            (shown.blink(row, column) ? 0x80 : 0);
      screen.at(row, column) = {code, static_cast<std::uint8_t>(attribute)};
    }
  }
  screen.cursor = tarvik::cursor_shape::underline;
  screen.cursor_row = shown.cursor_row();
  screen.cursor_column = shown.cursor_column();
  return screen;
}

std::vector<measurement> measure_screen(marked_run& run, tarvik::text_screen& start_screen) {
  std::vector<measurement> out;

  // (a) The start-up screen up to "File name? ".
  run.require_cursor(4, 11, "the file name question");
  out.push_back({"start-up screen up to \"File name? \"",
                 {{marked_run::start_mark, run.settle_and_mark(200ms)}}});
  start_screen = screen_of(run.session().screen());
  run.session().type("OUT.BAS");
  const std::size_t typed_name = run.settle_and_mark(200ms);
  run.session().press(VTERM_KEY_ENTER);
  run.require_cursor(1, 1, "the first command");
  out.push_back({"Enter on the file name: the empty blue screen",
                 {{typed_name, run.settle_and_mark(200ms)}}});

  // (b) Steady typing at the "? " of "var", a key at a time.
  const std::string text = alphabet_run(60, 'a');
  run.enter("var");
  run.require_cursor(2, 3, "the var question");
  out.push_back(per_key(run, "typing, overwrite mode, at the end of the line", text, 2, 3));
  run.enter("");
  run.enter("var");
  run.require_cursor(4, 3, "the second var question");
  run.session().type(alphabet_run(60, 'A'));
  run.require_cursor(4, 63, "the line to overwrite");
  run.session().press(VTERM_KEY_HOME);
  run.require_cursor(4, 3, "Home");
  out.push_back(per_key(run, "typing, overwrite mode, over a 60-character line", text, 4, 3));
  run.enter("");
  run.enter("var");
  run.require_cursor(6, 3, "the third var question");
  // A tail of differing characters: each insertion moves every one of them.
  run.session().type(alphabet_run(20, 'A'));
  run.require_cursor(6, 23, "the tail");
  run.session().press(VTERM_KEY_HOME);
  run.session().press(VTERM_KEY_INS);
  run.require_cursor(6, 3, "Home");
  out.push_back(per_key(run, "typing, insert mode, before a 20-character tail", text, 6, 3));
  // The same characters taken out again with Backspace, the tail following.
  out.push_back(per_press(run, "Backspace before a 20-character tail", VTERM_KEY_BACKSPACE,
                          static_cast<int>(text.size()), 6, 63, -1));
  // The line had wrapped onto row 7 and is back on row 6; End first, so
  // that the line end after Enter is taken from there.
  run.session().press(VTERM_KEY_END);
  run.enter("");
  run.require_cursor(7, 1, "the command after the insertions");

  // A paste of 255 characters in one burst at the "? " of row 8: it ends on
  // row 11, column 18 (2 + 255 cells).
  run.enter("var");
  run.require_cursor(8, 3, "the var question for the paste");
  const std::size_t before_paste = run.settle_and_mark();
  run.session().send_bytes(alphabet_run(255, 'A'));
  run.require_cursor(11, 18, "the end of the paste");
  measurement paste{"a paste of 255 characters", {{before_paste, run.settle_and_mark(200ms)}}};
  paste.characters = 255;
  out.push_back(paste);
  run.enter("");
  run.require_cursor(12, 1, "the command after the paste");

  // (c) Commands of differing rows until the command prompt is on row 24,
  // then three line ends there, each scrolling the window.
  int command_row = 12;
  for (int n = 1; command_row < 24; ++n) {
    run.enter("var");
    const int question_row = std::min(command_row + 1, 24);
    run.require_cursor(question_row, 3, "a var question");
    run.enter("x = " + std::to_string(n * n * 37));
    command_row = std::min(question_row + 1, 24);
    run.require_cursor(command_row, 1, "the next command");
  }
  struct scroll_case {
    const char* what;
    const char* typed;  // three characters in every case
    int column_after;   // where the cursor waits on row 24 after the scroll
    std::size_t new_text;
  };
  const scroll_case scrolls[] = {
      {"scroll: Enter on \"cls\" on row 24 (new row blank)", "cls", 1, 0},
      {"scroll: Enter on \"var\" on row 24, less the new \"? \"", "var", 3, 2},
      {"scroll: Enter on the reply on row 24 (new row blank)", "a", 1, 0},
  };
  for (const scroll_case& s : scrolls) {
    run.session().type(s.typed);
    run.require_cursor(24, 4, "the typed text on row 24");
    const std::size_t before = run.settle_and_mark(100ms);
    run.session().press(VTERM_KEY_ENTER);
    run.require_cursor(24, s.column_after, "the scrolled window");
    measurement m{s.what, {{before, run.settle_and_mark(100ms)}}};
    m.text_bytes_each = s.new_text;
    out.push_back(m);
  }
  return out;
}

void print_measurements(const marked_run& run, const std::vector<measurement>& measurements,
                        bool traced) {
  std::printf("%-58s %6s %8s %8s %7s %8s\n", "", "bytes", "per char", "most", "writes", "per key");
  for (const measurement& m : measurements) {
    std::size_t bytes = 0, most = 0;
    int writes = 0, most_writes = 0;
    for (const stretch& s : m.parts) {
      const std::size_t b = run.bytes(s) - m.text_bytes_each;
      bytes += b;
      most = std::max(most, b);
      const int w = run.writes(s).value_or(0);
      writes += w;
      most_writes = std::max(most_writes, w);
    }
    std::string per_character = "", most_text = "", writes_text = "n/a", per_key = "";
    if (m.characters > 0) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(bytes) / m.characters);
      per_character = buffer;
    }
    if (m.parts.size() > 1) most_text = std::to_string(most);
    if (traced) {
      writes_text = std::to_string(writes);
      if (m.parts.size() > 1) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f (most %d)",
                      static_cast<double>(writes) / static_cast<double>(m.parts.size()),
                      most_writes);
        per_key = buffer;
      }
    }
    std::printf("%-58s %6zu %8s %8s %7s %s\n", m.what.c_str(), bytes, per_character.c_str(),
                most_text.c_str(), writes_text.c_str(), per_key.c_str());
  }
}

// The renderer alone, by what the terminal has.
struct terminal_kind {
  const char* name;
  tarvik::terminal_capabilities capabilities;
};

// The line editor's frames while `keys` characters are typed in insert mode
// at the "? " of row 6 before a 20-character tail, then deleted again with
// Backspace: the line is redrawn from the cursor on, wrapping at column 80.
struct tail_figures {
  std::size_t insert_bytes = 0, insert_most = 0, delete_bytes = 0, delete_most = 0;
};

tail_figures edit_before_a_tail(const tarvik::terminal_capabilities& capabilities, int keys) {
  using namespace tarvik;
  constexpr std::uint8_t colours = 0x1E;
  renderer painter(capabilities);
  text_screen screen;
  screen.cells.fill(cell{' ', colours});
  screen.changes.push_back({screen_change::kind::clear, colours});
  std::string line = "? " + alphabet_run(20, 'A');
  std::size_t cursor = 2;
  auto show = [&] {
    for (std::size_t i = 0; i < line.size() + keys; ++i) {
      const int row = 6 + static_cast<int>(i / screen_columns);
      const int column = 1 + static_cast<int>(i % screen_columns);
      screen.at(row, column) = {static_cast<std::uint8_t>(i < line.size() ? line[i] : ' '),
                                colours};
    }
    screen.cursor = cursor_shape::half_block;  // insert mode
    screen.cursor_row = 6 + static_cast<int>(cursor / screen_columns);
    screen.cursor_column = 1 + static_cast<int>(cursor % screen_columns);
    const std::size_t bytes = painter.frame(screen).size();
    screen.changes.clear();
    return bytes;
  };
  show();
  tail_figures figures;
  const std::string typed = alphabet_run(static_cast<std::size_t>(keys), 'a');
  for (char c : typed) {
    line.insert(cursor++, 1, c);
    const std::size_t bytes = show();
    figures.insert_bytes += bytes;
    figures.insert_most = std::max(figures.insert_most, bytes);
  }
  for (int n = 0; n < keys; ++n) {
    line.erase(--cursor, 1);
    const std::size_t bytes = show();
    figures.delete_bytes += bytes;
    figures.delete_most = std::max(figures.delete_most, bytes);
  }
  return figures;
}

// A full repaint (as after a resize) of `screen`.
std::size_t repaint_bytes(const tarvik::terminal_capabilities& capabilities,
                          const tarvik::text_screen& screen) {
  tarvik::renderer painter(capabilities);
  return painter.frame(screen).size();
}

void print_renderer_alone(const tarvik::text_screen& start_screen) {
  using tarvik::read_terminal_capabilities;
  const terminal_kind kinds[] = {
      {"without insert/delete character (as before)", tarvik::terminal_capabilities{}},
      {"xterm-256color", read_terminal_capabilities("xterm-256color", "")},
      {"xterm-256color, COLORTERM=truecolor",
       read_terminal_capabilities("xterm-256color", "truecolor")},
      {"screen (no background colour erase)", read_terminal_capabilities("screen", "")},
      {"tmux-256color", read_terminal_capabilities("tmux-256color", "")},
      {"linux", read_terminal_capabilities("linux", "")},
  };
  constexpr int keys = 60;
  std::printf("\nthe renderer alone, by terminal (terminfo); %d keys typed in insert mode before "
              "a 20-character tail, then %d Backspaces; a full repaint of the start-up screen\n",
              keys, keys);
  std::printf("%-44s %9s %6s %9s %6s %9s\n", "", "insert/key", "most", "delete/key", "most",
              "repaint");
  for (const terminal_kind& kind : kinds) {
    const tail_figures figures = edit_before_a_tail(kind.capabilities, keys);
    std::printf("%-44s %9.2f %6zu %9.2f %6zu %9zu\n", kind.name,
                static_cast<double>(figures.insert_bytes) / keys, figures.insert_most,
                static_cast<double>(figures.delete_bytes) / keys, figures.delete_most,
                repaint_bytes(kind.capabilities, start_screen));
  }
}

// (e) Esc to its effect: from writing the key to the typed reply being erased
// on the screen, a run per erase at the "? " of "prnt". As the kitty protocol
// sends it (CSI 27 u, the harness answering as kitty) it needs no wait; the
// legacy lone ESC is told from a sequence only at its deadline.
std::vector<double> escape_times(bool kitty, int runs) {
  temp_folder folder;
  terminal_session session{TARVGEN_PATH, folder.path()};
  if (kitty) session.act_as_kitty_terminal();
  auto require = [&](bool done, const char* what) {
    if (!done) throw std::runtime_error(std::string("timed out waiting for ") + what);
  };
  require(session.wait_for_cursor(4, 11, 20s), "the file name question");
  session.enter("OUT.BAS");
  require(session.wait_for_cursor(1, 1, 20s), "the first command");
  session.enter("prnt");
  require(session.wait_for_cursor(2, 3, 20s), "the prnt question");
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    session.type("junk");
    require(session.wait_for_cursor(2, 7, 20s), "the typed reply");
    session.settle(30ms);
    const auto start = steady::now();
    session.send_bytes(kitty ? "\x1b[27u" : "\x1b");
    require(session.wait_until(
                [](const emulator& screen) {
                  return screen.row_text(2).find("junk") == std::string::npos &&
                         screen.cursor_column() == 3;
                },
                20s),
            "the erase");
    times.push_back(milliseconds_since(start));
  }
  session.enter("");
  session.enter("system");
  session.wait_exit(20s);
  return times;
}

void measure_escape(int runs) {
  std::printf("\nEsc to the erased line, %d runs:\n", runs);
  for (const bool kitty : {true, false}) {
    const std::vector<double> times = escape_times(kitty, runs);
    std::printf("  %-44s median %7.2f ms, fastest %7.2f ms, slowest %7.2f ms\n",
                kitty ? "kitty keyboard protocol (CSI 27 u)" : "legacy lone ESC (the deadline)",
                median(times), *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
  }
}

// (f) The bytes tarvgen itself writes for its start-up screen and for the
// empty blue screen after the file name, by TERM, in an 80 x 25
// pseudo-terminal: where terminfo gives no background colour erase (GNU
// screen's own TERM values), every blank is written.
void measure_blue_screen() {
  std::printf("\nthe real program's blue screen, bytes written to the pseudo-terminal, by TERM\n");
  std::printf("  %-24s %10s %14s\n", "TERM", "start-up", "blue screen");
  for (const char* term : {"xterm-256color", "screen", "screen.xterm-256color"}) {
    temp_folder folder;
    terminal_session session{TARVGEN_PATH, folder.path(), 25, 80, -1, term};
    if (!session.wait_for_cursor(4, 11, 20s)) throw std::runtime_error("no file name question");
    session.settle(200ms);
    const std::size_t start_up = session.output().size();
    session.type("OUT.BAS");
    session.settle(200ms);
    const std::size_t typed = session.output().size();
    session.press(VTERM_KEY_ENTER);
    if (!session.wait_for_cursor(1, 1, 20s)) throw std::runtime_error("no blue screen");
    session.settle(200ms);
    const std::size_t blue = session.output().size() - typed;
    std::printf("  %-24s %10zu %14zu\n", term, start_up, blue);
    session.enter("system");
    session.wait_exit(20s);
  }
}

// (d) From the start of the process to "File name? " with the cursor behind
// it, against starting /bin/true and seeing it end, in turns.
void measure_start_up(int runs) {
  std::vector<double> generator, trivial;
  for (int i = 0; i < runs; ++i) {
    {
      temp_folder folder;
      const auto start = steady::now();
      terminal_session session{"/bin/true", folder.path()};
      siginfo_t info{};
      ::waitid(P_PID, static_cast<id_t>(session.process_id()), &info, WEXITED | WNOWAIT);
      trivial.push_back(milliseconds_since(start));
      session.wait_exit();
    }
    {
      temp_folder folder;
      const auto start = steady::now();
      terminal_session session{TARVGEN_PATH, folder.path()};
      const bool asked = session.wait_until(
          [](const emulator& s) {
            return s.cursor_visible() && s.cursor_row() == 4 && s.cursor_column() == 11 &&
                   s.row_text(4).rfind("File name? ", 0) == 0;
          },
          20s);
      if (!asked) throw std::runtime_error("tarvgen did not ask for the file name");
      generator.push_back(milliseconds_since(start));
    }
  }
  const double g = median(generator), t = median(trivial);
  std::printf("\nstart-up, median of %d: tarvgen to \"File name? \" %.2f ms, /bin/true to its end "
              "%.2f ms, ratio %.2f\n",
              runs, g, t, g / t);
  std::printf("  (fastest: tarvgen %.2f ms, /bin/true %.2f ms)\n",
              *std::min_element(generator.begin(), generator.end()),
              *std::min_element(trivial.begin(), trivial.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  try {
    const auto strace = usable_strace();
    marked_run run(strace);
    tarvik::text_screen start_screen;
    const std::vector<measurement> measurements = measure_screen(run, start_screen);
    run.finish();
    std::printf("tarvgen in an 80 x 25 pseudo-terminal; %s\n\n",
                strace ? "write calls counted by strace" : "strace not usable: bytes only");
    print_measurements(run, measurements, strace.has_value());
    print_renderer_alone(start_screen);
    measure_blue_screen();
    measure_escape(runs);
    measure_start_up(runs);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "terminal_bytes: %s\n", failure.what());
    return 1;
  }
  return 0;
}
