// The librarian run for real through pipes: its start screen, the menu, and
// the recording of libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "scripted/host_drive.h"
#include "scripted/run_binary.h"

namespace {

using scripted::folder;
using scripted::on_host;
using scripted::run_binary;

// Opening text of every normal start. The start screen builds on it, and the configuration error
// test expects it alone before the error. It ends in a blank line, so "Directory:" follows
// directly.
const std::string title =
    "Tarvik 1 Librarian\n\nTarvik 1 libraries (note: to change the directory open 'tvk.txt')\n\n";

// The screen up to the menu, compared byte for byte. An empty `first_file` leaves a blank line
// under "Files:", which is how a pattern without a match looks. The "? " prompt and the answer are
// left to the caller to append.
std::string start_screen(const std::string& directory, const std::string& first_file) {
  return title + "Directory:\n" + directory + "\nFiles:\n" + first_file +
         "\n\n1.New library\n2.Quit\n";
}

// Where the test folder is, as the programs name it. On Linux drive C:'s
// root is the folder; on Windows (under Wine, where Z: is "/") the drives
// are the real ones and the folder is the current directory of drive Z:,
// named by the drive letter alone ("Z:LIBS\*.TVK").
std::string shown_folder([[maybe_unused]] const folder& here) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  // The path keeps its leading slash, so /tmp/a becomes Z:\tmp\a once the slashes are turned.
  std::string shown = "Z:" + here.path().string();
  for (char& c : shown) c = c == '/' ? '\\' : c;
  return shown;
#else
  return "C:\\";
#endif
}

// A drive letter that names no drive. On Linux only C: is there; under Wine
// the drives are what its prefix maps (dosdevices: c: and z:, and D: or
// others where the system has a CD or a mount), so one that is not mapped.
std::string absent_drive() {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  const std::filesystem::path drives = std::filesystem::path(TARVIK_WINE_PREFIX) / "dosdevices";
  // Tries Y: down to D:, leaving out Z: and C:, which are mapped. symlink_status looks at the link
  // itself, so a mapping whose target is gone still counts as taken.
  for (char letter = 'y'; letter > 'c'; --letter) {
    std::error_code missing;
    const auto found =
        std::filesystem::symlink_status(drives / (std::string(1, letter) + ":"), missing);
    if (!std::filesystem::exists(found))
      return std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":";
  }
  ADD_FAILURE() << "every drive letter is mapped in " << drives;
#endif
  return "D:";
}

// The trailing space before the line end is part of the row. The number is not padded, so row 10
// is one character longer than row 1.
std::string line_row(int n) {
  return "                                 Line  " + std::to_string(n) + " \n";
}

std::string ten_entries() {
  std::string entries;
  for (int i = 1; i <= 10; ++i) entries += "entry " + std::to_string(i) + "\n";
  return entries;
}

// The same ten lines as ten_entries, but as the file holds them: typed lines end in LF, recorded
// ones in CR LF.
std::string ten_recorded() {
  std::string lines;
  for (int i = 1; i <= 10; ++i) lines += "entry " + std::to_string(i) + "\r\n";
  return lines;
}

// Only the first configuration line counts, in either letter case and with or without a line end.
// "C:\LIBS\" looks inside the folder, while "C:\LIBS" finds nothing. The directory shown stays the
// start folder whatever folder the pattern names.
TEST(librarian, start_screen_shows_the_folder_and_first_match_of_the_configuration_line) {
  struct config_case {
    std::string config;
    std::string first_file;
  };
  const config_case cases[] = {
      {"C:\\LIBS\\*.TVK\r\n", "one.tvk"},
      {"c:\\libs\\*.tvk\r\nC:\\*.*\r\n", "one.tvk"},
      {"C:\\LIBS\\\r\n", "one.tvk"},
      {"C:\\LIBS\r\n", ""},
      {"C:\\NONE\\*.TVK\r\n", ""},
      {"C:\\LIBS\\*.BAS\r\n", ""},
      {"C:\r\n", "tvk.txt"},
      {"\r\n", "tvk.txt"},
      {"C:\\LIBS\\..\\*.TXT", "tvk.txt"},
  };
  for (const config_case& c : cases) {
    SCOPED_TRACE(c.config);
    folder here;
    here.write("tvk.txt", on_host(c.config));
    std::filesystem::create_directory(here.path() / "libs");
    // This folder and the hidden file below both fit *.tvk by name. The expected match is still
    // one.tvk, so showing either of them first fails the test.
    std::filesystem::create_directory(here.path() / "libs" / "sub.tvk");
    here.write("libs/.hidden.tvk", "x\r\n");
    here.write("libs/one.tvk", "x\r\n");
    auto result = run_binary(TARVSHELF_PATH, here, "2\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, start_screen(shown_folder(here), c.first_file) + "? 2\n");
  }
}

// The last two rows fail before the title because no line can be read: one file is empty, the
// other starts with Ctrl-Z, which ends the text. That literal is split so that the C is not read
// as another hex digit.
TEST(librarian, a_configuration_line_that_names_no_drive_stops_with_its_error) {
  struct bad_case {
    std::string config;
    const char* report;
    bool after_note;  // the note line is shown before the error
  };
  // clang-format off
  const bad_case cases[] = {
      {"1abc\r\n", "Illegal function call", true},
      {" C:\r\n", "Illegal function call", true},
      {"\\LIBS\\*.TVK\r\n", "Illegal function call", true},
      {".\\*.*\r\n", "Illegal function call", true},
      {absent_drive() + "\\*.*\r\n", "Device unavailable", true},
      {"C:\\LIBS\\A+B\r\n", "Bad file name", true},
      {"", "Input past end of file", false},
      {"\x1a" "C:\r\n", "Input past end of file", false},
  };
  // clang-format on
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.config);
    folder here;
    here.write("tvk.txt", c.config);
    auto result = run_binary(TARVSHELF_PATH, here, "2\n");
    EXPECT_EQ(result.status, 255);
    const std::string report = std::string(c.report) + " in module tarvshelf at address ";
    const std::string before = c.after_note ? title : "";
    // Compares only up to "address ", since the number after it is not fixed. The 1 counts the
    // newline before the report. An output that is too short simply compares unequal.
    EXPECT_EQ(result.output.substr(0, before.size() + 1 + report.size()), before + "\n" + report)
        << result.output;
  }
}

TEST(librarian, missing_configuration_file_is_file_not_found_before_anything) {
  folder here;
  auto result = run_binary(TARVSHELF_PATH, here, "2\n");
  EXPECT_EQ(result.status, 255);
  // rfind from position 0 tests for a prefix: the report must come first, so the file is opened
  // before the title is written.
  EXPECT_EQ(result.output.rfind("\nFile not found in module tarvshelf at address ", 0), 0u)
      << result.output;
}

TEST(librarian, a_huge_or_binary_configuration_line_is_handled) {
  folder here;
  here.write("tvk.txt", std::string("C:") + std::string(100000, 'x') + "\r\n");
  auto result = run_binary(TARVSHELF_PATH, here, "2\n");
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("\nIllegal function call in module tarvshelf"), std::string::npos);

  // The length of 10 is needed because of the zero byte in the middle. Without it the string would
  // end after five bytes, and neither "zz" nor the line end would reach the file.
  here.write("tvk.txt", std::string("C:\\\x01\xfe\x00zz\r\n", 10));
  result = run_binary(TARVSHELF_PATH, here, "2\n");
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("\nBad file name in module tarvshelf"), std::string::npos)
      << result.output;
}

TEST(librarian, menu_choice_two_ends_and_everything_else_records) {
  // The answer is taken as a number, so "2.0" and spaces around the 2 end the program too. Nothing
  // follows the choice in the script.
  for (const char* choice : {"2", "2.0", " 2 "}) {
    SCOPED_TRACE(choice);
    folder here;
    here.write("tvk.txt", "C:\\LIBS\\*.TVK\r\n");
    auto result = run_binary(TARVSHELF_PATH, here, std::string(choice) + "\n");
    EXPECT_EQ(result.status, 0);
  }
  // 1.5 must not be rounded to 2, and an empty answer also records. "quit" as the first entry then
  // ends the run, and the file name prompt proves that the menu did not end it.
  for (const char* choice : {"1", "0", "3", "-2", "1.5", ""}) {
    SCOPED_TRACE(choice);
    folder here;
    here.write("tvk.txt", "C:\\LIBS\\*.TVK\r\n");
    auto result = run_binary(TARVSHELF_PATH, here, std::string(choice) + "\nlib.tvk\nquit\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.output.find("File name (ex. filname.tvk)? lib.tvk\n"), std::string::npos);
  }
}

// Checks the whole transcript. The tenth line closes the recording without a "quit", and the start
// screen that follows already finds the new file. The name is typed in small letters but stored
// and shown in capitals.
TEST(librarian, a_recording_of_ten_lines_then_the_start_screen_again) {
  folder here;
  here.write("tvk.txt", on_host("C:\\*.TVK\r\n"));
  auto result = run_binary(TARVSHELF_PATH, here, "1\nmylib.tvk\n" + ten_entries() + "2\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(here.read("MYLIB.TVK"), ten_recorded());
  // A pipe echoes nothing, so the typed answers in this text are written by the program itself.
  std::string expected =
      start_screen(shown_folder(here), "") + "? 1\nFile name (ex. filname.tvk)? mylib.tvk\n" +
      "NOTE: The library must be 10 lines or it will cause errors in the program\n";
  for (int i = 1; i <= 10; ++i) expected += line_row(i) + "? entry " + std::to_string(i) + "\n";
  expected += "Exit code 244: 10 lines\n" + start_screen(shown_folder(here), "MYLIB.TVK") + "? 2\n";
  EXPECT_EQ(result.output, expected);
}

TEST(librarian, quit_ends_the_recording_and_keeps_the_lines_before_it) {
  struct quit_case {
    std::string entries;
    std::string recorded;  // "-": no file
  };
  // Only "quit" in small letters and alone on its line ends the recording, after outer spaces and
  // quotes are dropped. "Quit" and "quit now" are recorded as text. The bare and the quoted "x, y"
  // together leave one line in the file.
  const quit_case cases[] = {
      {"quit\n", "-"},
      {"a\nb\nc\nd\nquit\n", "a\r\nb\r\nc\r\nd\r\n"},
      {"Quit\nQUIT\nquit now\n  quit  \n", "Quit\r\nQUIT\r\nquit now\r\n"},
      {"a\n\"quit\"\n", "a\r\n"},
      {"\nx, y\n\"x, y\"\nquit\n", "\r\nx, y\r\n"},
  };
  for (const quit_case& c : cases) {
    SCOPED_TRACE(c.entries);
    folder here;
    here.write("tvk.txt", "C:\r\n");
    // No "2" follows the entries: "quit" ends the program itself and does not go back to the menu.
    auto result = run_binary(TARVSHELF_PATH, here, "1\nlib\n" + c.entries);
    EXPECT_EQ(result.status, 0);
    // "-" stands apart from an empty string, which would mean an empty file. Quitting at once must
    // not create the file.
    if (c.recorded == "-") {
      EXPECT_FALSE(here.exists("LIB"));
    } else {
      EXPECT_EQ(here.read("LIB"), c.recorded);
    }
    // This message belongs to a full recording of ten lines, which none of the cases reaches.
    EXPECT_EQ(result.output.find("Exit code 244"), std::string::npos);
  }
}

// The second recording types the name in capitals and must still reach the same file, adding to it
// instead of replacing it.
TEST(librarian, two_recordings_into_one_file_give_twenty_lines) {
  folder here;
  here.write("tvk.txt", "C:\r\n");
  auto result = run_binary(TARVSHELF_PATH, here,
                           "1\nlib.tvk\n" + ten_entries() + "1\nLIB.TVK\n" + ten_entries() + "2\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(here.read("LIB.TVK"), ten_recorded() + ten_recorded());
}

TEST(librarian, appending_writes_over_a_final_ctrl_z) {
  folder here;
  here.write("tvk.txt", "C:\r\n");
  // The Ctrl-Z is the sixth byte, and the new line must start in its place. Left in, it would end
  // the text before "new" for a program that stops there.
  here.write("LIB.TVK", "old\r\n\x1a");
  auto result = run_binary(TARVSHELF_PATH, here, "1\nlib.tvk\nnew\nquit\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(here.read("LIB.TVK"), "old\r\nnew\r\n");
}

// A name without a dot is cut to eight characters plus an extension of three: "longlibrary" gives
// LONGLIBR.ARY. With a dot, more than eight characters before it are an error.
TEST(librarian, library_names_are_shaped_and_bad_ones_fail_at_the_first_write) {
  struct name_case {
    std::string name;
    std::string file;    // the file created, or "" for none
    const char* report;  // nullptr: no error
  };
  // clang-format off
  const name_case cases[] = {
      {"longlibrary", "LONGLIBR.ARY", nullptr},
      {"longlibrary.tvk", "", "Bad file name"},
      {"", "", "Bad file name or number"},
      {"*.tvk", "", "Bad file name"},
      {"lib?.tvk", "", "Bad file name"},
      {"D:lib.tvk", "", "Device unavailable"},
      {"C:\\NONE\\lib.tvk", "", "Path not found"},
  };
  // clang-format on
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.name);
    folder here;
    here.write("tvk.txt", "C:\r\n");
    // "first" has to be sent even for bad names, because the name is accepted at the prompt and
    // fails only when a line is written.
    auto result = run_binary(TARVSHELF_PATH, here, "1\n" + c.name + "\nfirst\nquit\n");
    if (c.report) {
      EXPECT_EQ(result.status, 255);
      // The note and the first line-number row come before the error.
      const std::string expected =
          "NOTE: The library must be 10 lines or it will cause errors in the program\n" +
          line_row(1) + "? first\n\n" + c.report + " in module tarvshelf at address ";
      // Searches instead of comparing whole outputs, as the start screen stands before this text
      // and a varying address after it.
      EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
    } else {
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(here.read(c.file), "first\r\n");
    }
  }
}

}  // namespace
