// The generator on a terminal as a user meets it: keys whose bytes come in
// pieces, pasted glyphs, the kitty keyboard protocol's forms after the
// program asked for it (and switched off at every end), a recorded session,
// keys typed during an end, a stop from outside, keys typed while the
// terminal is too small, and a start on the last row.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <thread>

#include "end_to_end/harness.h"
#include "fakes/script_file.h"

namespace tarvik {
namespace {

using namespace testing;

const std::string kitty_push = "\x1b[>1u";
const std::string kitty_pop = "\x1b[<u";

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// tarvgen past its file name and "cls": the command prompt waits on row 2.
struct generator {
  explicit generator(bool kitty = false) {
    if (kitty) session.act_as_kitty_terminal();
  }
  bool start() {
    if (!session.wait_for_text(4, "File name? ")) return false;
    session.enter("OUT.BAS");
    if (!session.wait_for_cursor(1, 1)) return false;
    session.enter("cls");
    return session.wait_for_cursor(2, 1);
  }
  // "prnt", then its reply as the bytes given, each piece after a pause.
  bool reply_to_prnt(const std::vector<std::string>& pieces, std::chrono::milliseconds pause) {
    session.enter("prnt");
    if (!session.wait_for_cursor(3, 3)) return false;  // "? " on row 3
    if (!session.settle(100ms)) return false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(pause);
      session.send_bytes(pieces[i]);
    }
    return true;
  }
  temp_folder folder;
  terminal_session session{TARVGEN_PATH, folder.path()};
};

struct pieces_case {
  const char* name;
  std::vector<std::string> pieces;  // sent with the pause between them, then Enter
  int pause_milliseconds;
  std::string line;  // the line written to the file
};

TEST(terminal_wiring, keys_in_pieces_and_pasted_glyphs) {
  // clang-format off
  const pieces_case cases[] = {
      {"a sequence split after ESC [", {"abc\x1b[", "D", "X"}, 15, "print \"abX\"\r\n"},
      {"a sequence split after ESC", {"abc\x1b", "[D", "X"}, 15, "print \"abX\"\r\n"},
      {"UTF-8 split after its first byte", {"a\xC3", "\xA9" "b"}, 15, "print \"a\x82" "b\"\r\n"},
      {"Esc, then its sequence after the deadline", {"abc\x1b", "[D"}, 300, "print \"[D\"\r\n"},
      {"pasted glyphs are characters", {"\xE2\x99\xA5\xE2\x99\xAA\xE2\x86\x90\xE2\x97\x98"}, 0,
       "print \"\x03\x0d\x1b\x08\"\r\n"},
  };
  // clang-format on
  for (const pieces_case& c : cases) {
    SCOPED_TRACE(c.name);
    generator g;
    ASSERT_TRUE(g.start());
    ASSERT_TRUE(g.reply_to_prnt(c.pieces, std::chrono::milliseconds(c.pause_milliseconds)));
    g.session.settle(100ms);
    g.session.press(VTERM_KEY_ENTER);
    ASSERT_TRUE(g.session.wait_for_cursor(4, 1));
    EXPECT_EQ(file_tail(g.folder), "cls\r\n" + c.line);
  }
}

TEST(terminal_wiring, no_protocol_is_switched_on_where_the_terminal_does_not_answer) {
  generator g;
  ASSERT_TRUE(g.start());
  g.session.enter("system");
  const auto end = g.session.wait_exit();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_NE(g.session.output().find("\x1b[?u"), std::string::npos) << "the program asks";
  EXPECT_EQ(count_of(g.session.output(), kitty_push), 0u);
  EXPECT_EQ(count_of(g.session.output(), kitty_pop), 0u);
}

struct kitty_reply_case {
  const char* name;
  std::string bytes;  // the reply to "prnt", Enter included
  std::string line;
};

TEST(terminal_wiring, kitty_forms_after_the_push) {
  const kitty_reply_case cases[] = {
      {"Esc at once erases the line", "junk\x1b[27uok\r", "print \"ok\"\r\n"},
      {"Ctrl+B is word left", "ab cd\x1b[98;5u\x1b[2~X\r", "print \"ab Xcd\"\r\n"},
      {"Ctrl+Enter is Ctrl-J, not Enter", "ab\x1b[13;5uc\r", "print \"abc\"\r\n"},
      {"keypad Enter is Enter", "xy\x1b[57414u", "print \"xy\"\r\n"},
  };
  for (const kitty_reply_case& c : cases) {
    SCOPED_TRACE(c.name);
    generator g(true);
    ASSERT_TRUE(g.start());
    EXPECT_EQ(count_of(g.session.output(), kitty_push), 1u);
    ASSERT_TRUE(g.reply_to_prnt({c.bytes}, 0ms));
    ASSERT_TRUE(g.session.wait_for_cursor(4, 1));
    EXPECT_EQ(file_tail(g.folder), "cls\r\n" + c.line);
  }
}

struct kitty_end_case {
  const char* name;
  std::string bytes;  // typed at the command prompt; empty: SIGTERM
  bool key_wait;      // the end waits for a key
  int status;
};

TEST(terminal_wiring, the_kitty_protocol_is_popped_at_every_end) {
  const kitty_end_case cases[] = {
      {"system", "system\r", false, 0},
      {"Ctrl+C is the break end", "\x1b[99;5u", true, 0},
      {"Ctrl+Pause is the break end", "\x1b[57362;5u", true, 0},
      {"a run-time error", "include\rNOSUCH.TXT\r", true, 255},
      {"SIGTERM", "", false, 128 + SIGTERM},
  };
  for (const kitty_end_case& c : cases) {
    SCOPED_TRACE(c.name);
    generator g(true);
    ASSERT_TRUE(g.start());
    if (c.bytes.empty()) {
      g.session.send_signal(SIGTERM);
    } else {
      g.session.send_bytes(c.bytes);
    }
    if (c.key_wait) {
      ASSERT_TRUE(g.session.wait_until([](const emulator& screen) {
        for (int row = 1; row <= screen.rows(); ++row) {
          if (screen.row_text(row).find("Hit any key") != std::string::npos) return true;
        }
        return false;
      }));
      std::optional<exit_result> end;
      for (int tries = 0; tries < 20 && !end; ++tries) {
        g.session.type("k");
        end = g.session.wait_exit(300ms);
      }
    }
    const auto end = g.session.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_TRUE(end->exited);
    EXPECT_EQ(end->status, c.status);
    const std::string& output = g.session.output();
    EXPECT_EQ(count_of(output, kitty_push), 1u);
    EXPECT_EQ(count_of(output, kitty_pop), 1u);
    EXPECT_GT(output.rfind(kitty_pop), output.find(kitty_push));
    EXPECT_TRUE(same_modes(g.session.modes(), g.session.initial_modes()));
  }
}

// `tarvgen > session.log` at a terminal: the screen and the line editor on
// the terminal, with the terminal's signal and flow keys as keys; the
// transcript on the standard output; no key wait.
TEST(terminal_wiring, a_recorded_session) {
  temp_folder folder;
  const auto script = folder.path() / "record.sh";
  write_text_file(script, std::string("#!/bin/sh\nexec ") + TARVGEN_PATH + " > session.log\n",
                  true);
  terminal_session session{script, folder.path()};
  ASSERT_TRUE(session.wait_for_text(4, "File name? ")) << session.output();
  EXPECT_FALSE(session.modes().c_lflag & ICANON) << "raw mode on the keyboard's terminal";
  session.enter("OUT.BAS");
  ASSERT_TRUE(session.wait_for_cursor(1, 1));
  session.enter("prnt");
  ASSERT_TRUE(session.wait_for_cursor(2, 3));
  // Ctrl-\ is Right, Ctrl-Z and Ctrl-S are typed; Left and Ins edit.
  session.type("abc");
  session.press(VTERM_KEY_HOME);
  session.send_bytes("\x1c");
  session.press(VTERM_KEY_INS);
  session.type("X");
  session.press(VTERM_KEY_END);
  session.send_bytes("\x1a\x13\r");
  ASSERT_TRUE(session.wait_for_cursor(3, 1));
  session.enter("include");
  session.enter("NOSUCH.TXT");
  const auto end = session.wait_exit();
  ASSERT_TRUE(end) << "a recorded session has no key wait";
  EXPECT_EQ(end->status, 255);
  EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
  // The file's writer keeps Ctrl-Z, the end-of-file mark, out of the file.
  EXPECT_EQ(file_tail(folder), "print \"aXbc\x13\"\r\n");
  const std::string log = folder.read("session.log");
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  EXPECT_NE(log.find("File name?OUT.BAS\n"), std::string::npos) << log;
  // Ctrl-Z and Ctrl-S as their glyphs: the transcript holds no control byte.
  EXPECT_NE(log.find("prnt\n? aXbc→‼\n"), std::string::npos) << log;
  EXPECT_NE(log.find("File not found in module tarvgen"), std::string::npos) << log;
}

TEST(terminal_wiring, keys_typed_during_an_error_end_never_reach_the_shell) {
  generator g;
  ASSERT_TRUE(g.start());
  g.session.enter("include");
  g.session.enter("NOSUCH.TXT");
  g.session.type("rnt\r");  // during the report's pause
  ASSERT_TRUE(g.session.wait_for_text(7, "Hit any key"));
  // One key at a time until the program is gone: a key typed during the
  // wait's pause is ignored, and one typed after the program's last look at
  // the terminal (it may still be exiting, slowly under the sanitizers) is
  // typed after the program, not during it.
  std::optional<exit_result> end;
  for (int tries = 0; tries < 20 && !end; ++tries) {
    g.session.type("c");
    end = g.session.wait_exit(1s);
  }
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 255);
  EXPECT_EQ(g.session.take_unread_input(), "");
}

// A stop from outside puts the terminal back first (the cursor shown, the
// colours reset); continuing takes raw mode again and paints the whole
// screen over what the shell wrote meanwhile.
TEST(terminal_wiring, stop_and_continue) {
  generator g(true);
  ASSERT_TRUE(g.start());
  ASSERT_TRUE(g.session.settle());
  const std::size_t before = g.session.output().size();
  g.session.send_signal(SIGTSTP);
  ASSERT_TRUE(g.session.wait_until([&](const emulator&) {
    return g.session.output().find(kitty_pop, before) != std::string::npos;
  }));
  g.session.others_write("\r\n[1]+  Stopped  tarvgen\r\n");
  g.session.send_signal(SIGCONT);
  ASSERT_TRUE(g.session.wait_until([](const emulator& screen) {
    return screen.row_text(1).rfind("cls", 0) == 0 &&
           screen.row_text(2).find("Stopped") == std::string::npos;
  })) << g.session.screen().row_text(2);
  const std::string after = g.session.output().substr(before);
  EXPECT_LT(after.find("\x1b[?25h"), after.find(kitty_pop)) << "the cursor shown before the stop";
  EXPECT_GT(after.rfind(kitty_push), after.find(kitty_pop)) << "pushed again after it";
  ASSERT_TRUE(g.session.wait_for_cursor(2, 1));
  EXPECT_FALSE(g.session.modes().c_lflag & ICANON);
  g.session.enter("system");
  const auto end = g.session.wait_exit();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  EXPECT_EQ(count_of(g.session.output(), kitty_pop), count_of(g.session.output(), kitty_push));
  EXPECT_TRUE(same_modes(g.session.modes(), g.session.initial_modes()));
}

struct too_small_case {
  const char* name;
  int rows, columns;
};

// Keys typed while the notice shows are not acted on blindly: they wait
// (looked at only for the break keys, the way out), and are acted on once
// the terminal is large enough again and the screen is back.
TEST(terminal_wiring, keys_wait_while_the_terminal_is_too_small) {
  const too_small_case cases[] = {{"one row short", 23, 80}, {"one column short", 24, 79}};
  for (const too_small_case& c : cases) {
    SCOPED_TRACE(c.name);
    generator g;
    ASSERT_TRUE(g.start());
    g.session.resize(c.rows, c.columns);
    ASSERT_TRUE(g.session.wait_until([](const emulator& screen) {
      for (int row = 1; row <= screen.rows(); ++row) {
        const std::string text = screen.row_text(row);
        if (text.find("needs a terminal of 80 x 24") != std::string::npos) return true;
      }
      return false;
    }));
    const std::string typed = "var\rx = 5\r";
    g.session.send_bytes(typed);
    ASSERT_TRUE(g.session.settle(300ms));
    EXPECT_NE(g.session.screen().row_text(1).rfind("cls", 0), 0u) << "drawn while too small";
    EXPECT_EQ(file_tail(g.folder), "cls\r\n") << "keys acted on while the notice shows";

    g.session.resize(25, 80);
    ASSERT_TRUE(g.session.wait_for_cursor(4, 1)) << g.session.screen().row_text(3);
    EXPECT_EQ(g.session.screen().row_text(1).rfind("cls", 0), 0u);
    EXPECT_EQ(g.session.screen().row_text(2).rfind("var", 0), 0u);
    EXPECT_EQ(g.session.screen().row_text(3).rfind("? x = 5", 0), 0u);
    g.session.enter("system");
    const auto end = g.session.wait_exit();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->status, 0);
    EXPECT_EQ(file_tail(g.folder), "cls\r\nx = 5\r\n");
  }
}

// A terminal that goes away while the notice shows and keys are held ends
// the input, also where SIGHUP was ignored at start (nohup): no wait for
// keys that can never come.
TEST(terminal_wiring, a_hang_up_while_the_terminal_is_too_small_ends_the_input) {
  temp_folder folder;
  const auto start = folder.path() / "start.sh";
  write_text_file(start, std::string("#!/bin/sh\ntrap '' HUP\nexec ") + TARVGEN_PATH + "\n", true);
  terminal_session session{start, folder.path()};
  ASSERT_TRUE(session.wait_for_text(4, "File name? ")) << session.output();
  session.enter("OUT.BAS");
  ASSERT_TRUE(session.wait_for_cursor(1, 1));
  session.resize(23, 80);
  ASSERT_TRUE(session.wait_until([](const emulator& screen) {
    for (int row = 1; row <= screen.rows(); ++row) {
      if (screen.row_text(row).find("needs a terminal of 80 x 24") != std::string::npos)
        return true;
    }
    return false;
  }));
  session.hang_up();
  const auto end = session.wait_exit(5s);
  ASSERT_TRUE(end) << "still waiting for keys on a terminal that is gone";
  EXPECT_EQ(end->status, 255);
}

// The librarian started with the shell's cursor on the last row and no
// tvk.txt: its report and key wait scroll above row 25.
TEST(terminal_wiring, a_start_on_the_last_row_leaves_row_25_alone) {
  temp_folder folder;
  const auto start = folder.path() / "start.sh";
  write_text_file(
      start, std::string("#!/bin/sh\nprintf 'prompt\\033[25;1H$ '\nexec ") + TARVSHELF_PATH + "\n",
      true);
  terminal_session session{start, folder.path()};
  ASSERT_TRUE(session.wait_until([](const emulator& screen) {
    for (int row = 1; row <= 25; ++row) {
      if (screen.row_text(row).find("Hit any key") != std::string::npos) return true;
    }
    return false;
  })) << session.output();
  ASSERT_TRUE(session.settle());
  std::string row_25 = session.screen().row_text(25);
  row_25.erase(row_25.find_last_not_of(' ') + 1);
  EXPECT_EQ(row_25, "");
  EXPECT_NE(session.screen().row_text(24).find("Hit any key"), std::string::npos);
  std::optional<exit_result> end;
  for (int tries = 0; tries < 20 && !end; ++tries) {
    session.type("x");
    end = session.wait_exit(300ms);
  }
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 255);
  EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
}

}  // namespace
}  // namespace tarvik
