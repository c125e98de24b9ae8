// The librarian in-process: the start screen's rows and colours, and a
// configuration file that goes away between two recordings.
#include <gtest/gtest.h>

#include <filesystem>

#include "fakes/program_runner.h"
#include "tarvshelf/librarian.h"
#include "tarvshelf/start_screen.h"

namespace tarvshelf {
namespace {

using tarvik::testing::padded;
using tarvik::testing::program_result;
using tarvik::testing::row_text;
using tarvik::testing::run_program_in;
using tarvik::testing::scripted_keyboard;
using tarvik::testing::temp_folder;

TEST(librarian_screen, rows_and_colours_of_the_start_screen) {
  temp_folder folder;
#ifdef _WIN32
  // The folder is its drive's current directory, not the drive's root.
  const std::string directory = folder.path().string();
  // The first two characters are the drive and its colon, so a folder at C:\Temp\x gives
  // "C:*.TVK"; row 6 must still show the full path that this resolves to.
  folder.write("tvk.txt", directory.substr(0, 2) + "*.TVK\r\n");
#else
  const std::string directory = "C:\\";
  folder.write("tvk.txt", "C:\\*.TVK\r\n");
#endif
  folder.write("ONE.TVK", "x\r\n");
  // "2" picks Quit on the menu, so the program ends with status 0 and the start screen is the last
  // thing drawn.
  auto keys = scripted_keyboard::with_lines({"2"});
  program_result result = run_program_in(folder, keys, run_librarian, "tarvshelf");
  ASSERT_EQ(result.status, 0);
  struct row_case {
    int row;
    std::string text;
    // A text-mode attribute: the low four bits are the foreground and the next three the
    // background, so 0x1A is light green on blue, 0x1C light red and 0x1D light magenta.
    int attribute;
  };
  const row_case rows[] = {
      {1, "Tarvik 1 Librarian", 0x1A},
      {2, "", 0x1A},
      {3, "Tarvik 1 libraries (note: to change the directory open 'tvk.txt')", 0x1C},
      {4, "", 0x1A},
      {5, "Directory:", 0x1D},
      {6, directory, 0x1D},
      {7, "Files:", 0x1D},
      {8, "ONE.TVK", 0x1D},
      {9, "", 0x1A},
      {10, "1.New library", 0x1A},
      {11, "2.Quit", 0x1A},
      {12, "? 2", 0x1A},
  };
  for (const row_case& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(row_text(result.screen, r.row), padded(r.text));
    // A blank row has its text compared but not its attribute.
    if (!r.text.empty()) {
      EXPECT_EQ(result.screen.at(r.row, 1).attribute, r.attribute);
    }
  }
  // The whole screen is blue, row 25 included.
  EXPECT_EQ(result.screen.at(25, 80).attribute & 0x70, 0x10);
  // The mask 0x70 keeps only the background bits: 0x1A & 0x70 is 0x10, blue under any foreground.
  // Row 13 is the first below the prompt.
  EXPECT_EQ(result.screen.at(13, 1).attribute & 0x70, 0x10);
}

TEST(librarian_screen, a_configuration_file_deleted_while_recording_stops_the_next_pass) {
  temp_folder folder;
  folder.write("tvk.txt", "C:\r\n");
  // "1" picks New library and "lib" names it; the ten numbers after it are the lines recorded.
  auto keys = scripted_keyboard::with_lines(
      {"1", "lib", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
  // The file goes while recording is under way, after the first pass has used it, so only the pass
  // that follows can miss it.
  keys.before_line(11, [&] { std::filesystem::remove(folder.path() / "tvk.txt"); });
  program_result result = run_program_in(folder, keys, run_librarian, "tarvshelf");
  // 255 is the status of the whole program; the 244 in the output below belongs to the recording,
  // which ended before the failure.
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(folder.read("LIB"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
  // The expected text stops before the address, so its value is not fixed here.
  EXPECT_NE(result.plain.find(
                "? 10\nExit code 244: 10 lines\n\nFile not found in module tarvshelf at address "),
            std::string::npos)
      << result.plain;
}

}  // namespace
}  // namespace tarvshelf
