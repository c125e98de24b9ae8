// tarvshelf on a real terminal: its start screen row by row with its
// colours, a library recorded line by line and then included by tarvgen, and
// the report when "tvk.txt" is missing.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "end_to_end/harness.h"

namespace tarvik {
namespace {

using namespace testing;

using namespace palette;

// Generous, for a loaded machine running a sanitizer build.
constexpr auto patience = 30s;

// One configuration line that names the start folder's libraries.
constexpr const char* configuration = "C:\\*.TVK\r\n";

// Binary mode keeps each "\r\n" as the two bytes given. The stream closes when the function
// returns, so the file is complete before a session is started on it.
void write_file(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

// Fills the text with blanks to 80 columns, the full width of a row, so that comparing it with
// row_text also catches stray characters to the right. Text longer than 80 would be cut.
std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

// Rows and foregrounds of the start screen; everything else is blank.
struct screen_row {
  int row;
  std::string text;
  int foreground;
};

// Rows 2, 4, 9 and 13 to 25 are left out and so expected blank. An empty `first_file` makes row 8
// blank too, which is the screen of a folder with no library.
std::vector<screen_row> start_screen_rows(const std::string& first_file) {
  return {
      {1, "Tarvik 1 Librarian", light_green},
      {3, "Tarvik 1 libraries (note: to change the directory open 'tvk.txt')", light_red},
      {5, "Directory:", light_magenta},
      {6, "C:\\", light_magenta},
      {7, "Files:", light_magenta},
      {8, first_file, light_magenta},
      {10, "1.New library", light_green},
      {11, "2.Quit", light_green},
      {12, "? ", light_green},
  };
}

// A quick test for wait_until, looking at the first row, the prompt and the cursor only. It can
// hold while other output is still on its way, so the callers settle before they check the whole
// screen.
bool start_screen_waits(const emulator& screen) {
  return screen.row_text(1).starts_with("Tarvik 1 Librarian") &&
         screen.row_text(12).starts_with("? ") && screen.cursor_row() == 12 &&
         screen.cursor_column() == 3;
}

// Every row's text, every visible character's foreground and every cell's
// background, and the cursor right after "? ".
void expect_start_screen(const emulator& screen, const std::string& first_file) {
  // 26 entries let the screen's rows, counted from 1, be the index; entry 0 stays unused. A row
  // that is not listed keeps its empty string, which padded() turns into 80 blanks.
  std::array<std::string, 26> texts;
  std::array<int, 26> foregrounds{};
  for (const screen_row& r : start_screen_rows(first_file)) {
    texts[r.row] = r.text;
    foregrounds[r.row] = r.foreground;
  }
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_EQ(screen.row_text(row), padded(texts[row]));
    for (int column = 1; column <= 80; ++column) {
      // ASSERT leaves this function at the first wrong cell, so a wrongly coloured screen gives
      // one failure here and not up to 2000. The caller carries on after it.
      ASSERT_EQ(screen.background(row, column), blue) << "column " << column;
      // A blank shows only its background.
      if (screen.text(row, column) != " ") {
        ASSERT_EQ(screen.foreground(row, column), foregrounds[row]) << "column " << column;
        ASSERT_FALSE(screen.blink(row, column)) << "column " << column;
      }
    }
  }
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_row(), 12);
  EXPECT_EQ(screen.cursor_column(), 3);
}

void enter(terminal_session& session, const std::string& line) { session.enter(line); }

void expect_normal_end(terminal_session& session, const char* after) {
  const auto end = session.wait_exit(patience);
  // Has to stop here when there is no result, since the next lines dereference `end`.
  ASSERT_TRUE(end) << "still running after " << after;
  // Checked apart from the status, because after a signal `status` holds the signal's number.
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->status, 0);
  // Read after the program has ended, so this compares what it leaves behind with what it was
  // given.
  EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
  EXPECT_TRUE(session.screen().cursor_visible());
  EXPECT_FALSE(session.screen().used_alternate_screen());
}

TEST(librarian_screen, start_screen_rows_colours_and_cursor) {
  temp_folder folder;
  write_file(folder.path() / "tvk.txt", configuration);
  write_file(folder.path() / "SHELF.TVK", "cls\r\n");
  // Neither this file nor the folder below may be listed: the check wants exactly "SHELF.TVK" in
  // row 8 and nothing in row 9.
  write_file(folder.path() / "NOTES.TXT", "not a library\r\n");
  std::filesystem::create_directory(folder.path() / "OLD.TVK");  // folders never match

  terminal_session session{TARVSHELF_PATH, folder.path()};
  ASSERT_TRUE(session.wait_until(start_screen_waits, patience)) << session.output();
  // wait_until returns as soon as its condition holds; settling then takes in whatever is drawn
  // late, so that it is checked as well.
  ASSERT_TRUE(session.settle());
  expect_start_screen(session.screen(), "SHELF.TVK");

  enter(session, "2");
  expect_normal_end(session, "choice 2");
  EXPECT_EQ(session.screen().row_text(12), padded("? 2")) << "the last screen stays";
}

// The rows of one recorded line: "Line" with the number as a number prints
// (a sign place, the digits, a blank), then the "? " prompt with the cursor.
bool line_prompt_shown(const emulator& screen, int line_number) {
  const int row = screen.cursor_row();
  std::string line_row(33, ' ');
  line_row += "Line  ";  // the blank of the number's sign place included
  line_row += std::to_string(line_number);
  line_row += ' ';
  // `row >= 2` comes first so that row 0 is never asked for. The number in the row above tells a
  // new prompt from the one just answered.
  return row >= 2 && screen.cursor_column() == 3 && screen.row_text(row) == padded("? ") &&
         screen.row_text(row - 1) == padded(line_row);
}

TEST(librarian_screen, ten_lines_recorded_at_the_terminal_are_what_tarvgen_includes) {
  temp_folder folder;
  write_file(folder.path() / "tvk.txt", configuration);
  // Exactly ten, the count at which recording ends by itself. The empty ninth line shows that a
  // bare Enter is recorded as a line and does not end the recording early.
  const std::array<std::string, 10> lines = {
      "cls",     "color 14", "print \"Tarvik\"", "for i = 1 to 3",
      "print i", "next",     "input n$",         "print n$;\"!\"",
      "",        "end",
  };

  terminal_session shelf{TARVSHELF_PATH, folder.path()};
  ASSERT_TRUE(shelf.wait_until(start_screen_waits, patience)) << shelf.output();
  ASSERT_TRUE(shelf.settle());
  expect_start_screen(shelf.screen(), "");  // no library yet

  enter(shelf, "1");
  ASSERT_TRUE(shelf.wait_for_text(13, "File name (ex. filname.tvk)? ", patience))
      << shelf.screen().row_text(13);
  EXPECT_EQ(shelf.screen().cursor_row(), 13);
  // The question with its last blank is 29 characters long, so typing starts in column 30.
  EXPECT_EQ(shelf.screen().cursor_column(), 30);
  // Typed in lower case, yet the file is looked for below as MYLIB.TVK, which is also how the
  // start screen has to list it.
  enter(shelf, "mylib.tvk");
  ASSERT_TRUE(shelf.wait_until([](const emulator& s) { return line_prompt_shown(s, 1); }, patience))
      << "row 15: " << shelf.screen().row_text(15);
  EXPECT_EQ(shelf.screen().row_text(13), padded("File name (ex. filname.tvk)? mylib.tvk"));
  EXPECT_EQ(shelf.screen().row_text(14),
            padded("NOTE: The library must be 10 lines or it will cause errors in the program"));

  // Grows with each line entered. It is compared with the library after each of the first nine
  // lines, with the finished library, and at the end with what the generator wrote.
  std::string recorded;
  for (int n = 1; n <= 10; ++n) {
    SCOPED_TRACE("line " + std::to_string(n));
    enter(shelf, lines[n - 1]);
    recorded += lines[n - 1] + "\r\n";
    if (n == 10) break;
    ASSERT_TRUE(
        shelf.wait_until([&](const emulator& s) { return line_prompt_shown(s, n + 1); }, patience))
        << "cursor row " << shelf.screen().cursor_row() << ": "
        << shelf.screen().row_text(shelf.screen().cursor_row() - 1);
    const int typed_row = shelf.screen().cursor_row() - 2;
    EXPECT_EQ(shelf.screen().row_text(typed_row), padded("? " + lines[n - 1]));
    // Each line is in the file the moment it is entered.
    EXPECT_EQ(read_file_bytes(folder.path() / "MYLIB.TVK"), recorded);
    EXPECT_EQ(shelf.screen().row_text(25), padded("")) << "row 25 never scrolls";
  }

  // Back at the start screen at once, which now finds the library. ("Exit
  // code 244: 10 lines" is cleared away before the terminal is drawn again,
  // so only the plain-output tests can read it.)
  ASSERT_TRUE(shelf.wait_until(
      [](const emulator& s) { return start_screen_waits(s) && s.row_text(8).starts_with("MYLIB"); },
      patience))
      << shelf.output().substr(shelf.output().size() > 2000 ? shelf.output().size() - 2000 : 0);
  ASSERT_TRUE(shelf.settle());
  expect_start_screen(shelf.screen(), "MYLIB.TVK");
  EXPECT_EQ(read_file_bytes(folder.path() / "MYLIB.TVK"), recorded);

  enter(shelf, "2");
  expect_normal_end(shelf, "choice 2");

  // Started in the same folder only after the librarian has ended, so it reads the library from
  // the disk as it was left.
  terminal_session generator{TARVGEN_PATH, folder.path()};
  ASSERT_TRUE(generator.wait_for_text(4, "File name?", patience)) << generator.output();
  enter(generator, "OUT.BAS");
  // Row 25, column 80 is the screen's last cell; blue there, with the cursor in row 1, shows that
  // the screen has been painted and the first line can be typed.
  ASSERT_TRUE(generator.wait_until(
      [](const emulator& s) { return s.cursor_row() == 1 && s.background(25, 80) == blue; },
      patience));
  enter(generator, "include");
  ASSERT_TRUE(generator.wait_for_text(2, "Include which file? ? ", patience))
      << generator.screen().row_text(2);
  enter(generator, "mylib.tvk");
  // The cursor leaves the question's row for row 3 once the name is taken; only then is the next
  // line typed.
  ASSERT_TRUE(generator.wait_until([](const emulator& s) { return s.cursor_row() == 3; }, patience))
      << generator.screen().row_text(2);
  enter(generator, "system");
  expect_normal_end(generator, "\"system\"");

  const auto output = read_file_bytes(folder.path() / "OUT.BAS");
  ASSERT_TRUE(output);
  // The number in the second header line is matched by its form only, so its value does not
  // matter.
  const std::regex header("'Tarvik_1 compiler version 0\\.72\r\n'I\\.D\\.# [0-9.E+-]+ \r\n");
  std::smatch found;
  // regex_search would also accept a header further down, hence the check for position 0.
  ASSERT_TRUE(std::regex_search(*output, found, header) && found.position(0) == 0) << *output;
  // Everything after the header must be the library byte for byte, so neither "include" nor
  // "system" may leave a line of its own in the output.
  EXPECT_EQ(found.suffix().str(), recorded);
}

TEST(librarian_screen, a_missing_tvk_txt_is_reported_and_a_key_ends_with_255) {
  temp_folder folder;
  terminal_session session{TARVSHELF_PATH, folder.path()};
  ASSERT_TRUE(session.wait_for_text(4, "Hit any key to return to system", patience))
      << session.output();
  // A reference, not a copy: the checks after the program's end see the screen as it is then.
  const emulator& screen = session.screen();
  EXPECT_EQ(screen.row_text(1), padded(""));
  // regex_match has to cover all 80 columns, so the closing " *" takes up the blanks. The address
  // may be any two groups of four hexadecimal digits.
  EXPECT_TRUE(std::regex_match(
      screen.row_text(2),
      std::regex("File not found in module tarvshelf at address [0-9A-F]{4}:[0-9A-F]{4} *")))
      << screen.row_text(2);
  EXPECT_EQ(screen.row_text(3), padded(""));
  EXPECT_EQ(screen.row_text(4), padded("Hit any key to return to system"));
  EXPECT_FALSE(session.wait_exit(500ms)) << "it waits for a key";

  // Repeats the key, since a single one could fall into the pause in which typed keys are dropped.
  const std::optional<exit_result> end = session.type_until_exit("x");
  ASSERT_TRUE(end) << "a key did not end it";
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->status, 255);
  EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
  EXPECT_EQ(screen.row_text(4), padded("Hit any key to return to system"))
      << "the key is not shown";
  EXPECT_TRUE(screen.cursor_visible());
  // The cursor ends at the start of the row below the message, so whatever writes to the terminal
  // next does not run into it.
  EXPECT_EQ(screen.cursor_row(), 5);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "tvk.txt")) << "never written";
}

}  // namespace
}  // namespace tarvik
