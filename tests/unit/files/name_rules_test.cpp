/*
 * Checks how a typed name is shaped into a full path, and which names are refused with which error
 * number. The table tests take a row, build a fake host that knows just its drives and the current
 * directory of C:, and pass name and host to full_path or search_path. An accepted name is
 * compared as a path, a refused one by the error_number of the program_end it throws. The last
 * test instead goes through open_file and close_files on one shared host, where the directory
 * changes between openings.
 */
#include "support/files/name_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/memory_host_files.h"
#include "fakes/test_run.h"
#include "support/errors/run_time_error.h"
#include "support/files/text_files.h"

namespace tarvik {
namespace {

// Drives C: and A:, C: in `directory`: the name rules touch nothing else.
testing::memory_host_files drives_only(std::string directory = "") {
  testing::memory_host_files host;
  // With these two drives "a:x" is accepted, while "d:x" and "1:x" fail with 68.
  host.drives = "CA";
  host.directory_of_c = std::move(directory);
  return host;
}

struct accepted {
  std::string name;
  // Written without drive or leading separator; empty means the root, and a trailing separator
  // makes no difference to the result.
  std::string directory;  // the current directory of C:
  std::string path;
};

struct refused {
  std::string name;
  std::string directory;
  int error;
};

int error_of(std::string_view name, std::string directory, name_rule_options options = {}) {
  testing::memory_host_files host = drives_only(std::move(directory));
  try {
    // The path is dropped because just the throw matters here.
    full_path(name, host, options);
  } catch (const program_end& end) {
    return end.error_number;
  }
  // 0 stands for "no error", so a name that is wrongly accepted shows up as 0 against the row's
  // number.
  return 0;
}

std::string repeated(std::string_view part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// 126 typed characters: "C:\" and they make the longest path.
const std::string longest_typed = repeated("abcdefgh\\", 13) + "abcdefg.a";
// Each component already fits 8 characters or 7 plus 1, so shaping changes the case but neither
// the length nor the points.
const std::string longest_shaped = repeated("ABCDEFGH\\", 13) + "ABCDEFG.A";
// A current directory of 125 characters, the user's real start folder.
const std::string deep_directory = repeated("ABCDEFGH\\", 13) + "ABCDEFGH";

TEST(name_rules, accepted_names_give_their_full_path) {
  // A component without a point is cut after 8 characters and the next 3 become its extension:
  // "verylongname" gives VERYLONG.NAM. Trailing points and blanks go before the cut, which is why
  // "abcdefghi." is still accepted, and again after it: in "abcdefgh   x" the extension would be
  // three blanks, so the point goes too.
  const std::vector<accepted> cases = {
      {"verylongname", "", "C:\\VERYLONG.NAM"},
      {"notes.text", "", "C:\\NOTES.TEX"},
      {"tvk.txt", "", "C:\\TVK.TXT"},
      {"c:tvk.txt", "", "C:\\TVK.TXT"},
      {"a:x", "", "A:\\X"},
      {"C:\\libs\\a.tvk", "", "C:\\LIBS\\A.TVK"},
      {"\\libs/a.tvk", "", "C:\\LIBS/A.TVK"},
      {"abcdefgh.txt", "", "C:\\ABCDEFGH.TXT"},
      {"abcdefghi", "", "C:\\ABCDEFGH.I"},
      {"name with space", "", "C:\\NAME WIT.H S"},
      // A component's trailing points and blanks are dropped.
      {"ab.", "", "C:\\AB"},
      {"out.", "", "C:\\OUT"},
      {"lib ", "", "C:\\LIB"},
      {"lib . .", "", "C:\\LIB"},
      {"a.b. ", "", "C:\\A.B"},
      {"dir.\\x", "", "C:\\DIR\\X"},
      {"dir \\x.", "", "C:\\DIR\\X"},
      {"abcdefghi.", "", "C:\\ABCDEFGH.I"},
      // So are the blanks, and a point left alone, that the cut leaves last.
      {"abcdefghi  x", "", "C:\\ABCDEFGH.I"},
      {"abcdefgh   x", "", "C:\\ABCDEFGH"},
      {"abcdefghi  x\\y", "", "C:\\ABCDEFGH.I\\Y"},
      {"a.. ", "", "C:\\A"},
      {" ", "", "C:\\"},
      {" lib", "", "C:\\ LIB"},
      {"abcd            x", "", "C:\\ABCD"},
      {"abcd        \\x", "", "C:\\ABCD\\X"},
      {"a\\.\\b", "", "C:\\A\\B"},
      {"a\\..\\b", "", "C:\\B"},
      {"a\\b\\..", "", "C:\\A\\"},
      {".", "", "C:\\"},
      {"x\\\\y", "", "C:\\X\\Y"},
      {"caf\x82.txt", "", "C:\\CAF\x82.TXT"},
      {"kybd", "", "C:\\KYBD"},
      {"a.tvk", "LIBS", "C:\\LIBS\\A.TVK"},
      {"a.tvk", "LIBS\\", "C:\\LIBS\\A.TVK"},
      {"..\\a", "LIBS\\OLD", "C:\\LIBS\\A"},
      {"\\a", "LIBS", "C:\\A"},
      {"c:", "LIBS", "C:\\LIBS\\"},
      {repeated("abcdefgh\\", 13) + "abcdefg.a", "",
       "C:\\" + repeated("ABCDEFGH\\", 13) + "ABCDEFG.A"},
      {repeated("abcdefgh\\", 20) + repeated("..\\", 20) + "x", "", "C:\\X"},
      // The limit counts what was typed: the current directory counts as the root.
      {"out.bas", deep_directory, "C:\\" + deep_directory + "\\OUT.BAS"},
      {longest_typed, "LIBS", "C:\\LIBS\\" + longest_shaped},
      {"..\\" + longest_typed, "LIBS\\OLD", "C:\\LIBS\\" + longest_shaped},
  };
  for (const accepted& row : cases) {
    SCOPED_TRACE("name \"" + row.name + "\" in \"" + row.directory + "\"");
    // A fresh host for each row keeps one row's directory out of the next.
    testing::memory_host_files host = drives_only(row.directory);
    std::string path;
    // If this throws, path stays empty, the comparison below fails too, and the loop still goes on
    // to the next row.
    EXPECT_NO_THROW(path = full_path(row.name, host));
    EXPECT_EQ(path, row.path);
  }
}

TEST(name_rules, near_misses_raise_their_error) {
  // Many rows sit one step beside an accepted name. "verylongname.txt" fails although
  // "verylongname" passes, since the cut already gives an extension and the typed point would
  // start a second one. The table is not const because the loops below append to it.
  std::vector<refused> cases = {
      {"verylongname.txt", "", 64},
      {"a.b.c", "", 64},
      {"abcdefghij.k", "", 64},
      {"..", "", 64},
      {"a\\..\\..", "", 64},
      {"..\\..\\x", "LIBS", 64},
      {".x", "", 64},
      {"..x", "", 64},
      {"a\\...\\b", "", 64},
      {"... ", "", 64},
      {". .", "", 64},
      {"a\x01"
       "b",
       "", 64},
      {"\tx", "", 64},
      {"LPT4:", "", 64},
      {"KYBDX:", "", 64},
      {repeated("abcdefgh\\", 13) + "abcdefg.ab", "", 64},
      {longest_typed + "b", "LIBS", 64},
      {"..\\" + longest_typed + "b", "LIBS\\OLD", 64},
      // A name from a root counts whole, the same folder included.
      {"\\" + deep_directory + "\\out.bas", deep_directory, 64},
      {"c:\\" + deep_directory + "\\out.bas", deep_directory, 64},
      {"d:x", "", 68},
      {"1:x", "", 68},
      {"::x", "", 68},
      {"PIPE:", "", 80},
      {"pipe:x", "", 80},
  };
  // Going through a string_view leaves out the closing null of the literal, which would otherwise
  // be tried as a character. The colon here stands third, so "ab:c" is a bad name with 64 and not
  // a missing drive with 68.
  for (char forbidden : std::string_view("\"+,:;<=>[]|*?")) {
    cases.push_back({std::string("ab") + forbidden + "c", "", 64});
  }
  // The case of the letters does not matter, nor does text behind the colon. Without the colon
  // "kybd" is an ordinary file name, and the near misses "LPT4:" and "KYBDX:" above give 64.
  for (std::string device :
       {"KYBD:", "scrn:", "Cons:", "com1:", "COM2:", "lpt1:", "lpt2:", "LPT3:x"}) {
    cases.push_back({device, "", 68});
  }
  for (const refused& row : cases) {
    SCOPED_TRACE("name \"" + row.name + "\"");
    EXPECT_EQ(error_of(row.name, row.directory), row.error);
  }
}

TEST(name_rules, search_paths_allow_wildcards_and_complete_a_folder) {
  // A path that ends in a separator once "." and ".." are resolved gets "*.*". "C:\LIBS" ends in a
  // name and stays as it is, while "C:\LIBS\." leaves "C:\LIBS\" and is completed.
  const std::vector<accepted> cases = {
      {"c:\\libs\\*.tvk", "", "C:\\LIBS\\*.TVK"},
      {"C:", "", "C:\\*.*"},
      {"", "", "C:\\*.*"},
      {"", "LIBS", "C:\\LIBS\\*.*"},
      {"C:\\LIBS\\", "", "C:\\LIBS\\*.*"},
      {"C:\\LIBS/", "", "C:\\LIBS/*.*"},
      {"C:\\LIBS", "", "C:\\LIBS"},
      {"C:\\LIBS\\.", "", "C:\\LIBS\\*.*"},
      {"C:\\LIBS\\..", "", "C:\\*.*"},
      {"verylong*", "", "C:\\VERYLONG.*"},
      {"a*?.t?*", "", "C:\\A*?.T?*"},
      {"C:\\LIBS\\*.TVK ", "", "C:\\LIBS\\*.TVK"},
      {"C:\\LIBS.\\*.", "", "C:\\LIBS\\*"},
  };
  for (const accepted& row : cases) {
    SCOPED_TRACE("pattern \"" + row.name + "\" in \"" + row.directory + "\"");
    testing::memory_host_files host = drives_only(row.directory);
    std::string path;
    EXPECT_NO_THROW(path = search_path(row.name, host));
    EXPECT_EQ(path, row.path);
  }
}

TEST(name_rules, search_paths_know_no_devices_but_keep_the_other_errors) {
  // "PIPE:" gives 80 and "KYBD:x" would give 68 in full_path; here the colon is just a character
  // that a name can't hold, so both give 64. The missing drive d: keeps its 68.
  const std::vector<refused> cases = {
      {"PIPE:", "", 64}, {"KYBD:x", "", 64}, {"a\"b", "", 64},
      {"..", "", 64},    {"d:*.*", "", 68},  {"*.*.*", "", 64},
  };
  for (const refused& row : cases) {
    SCOPED_TRACE("pattern \"" + row.name + "\"");
    testing::memory_host_files host = drives_only(row.directory);
    // Stays 0 when search_path returns, which no row expects.
    int error = 0;
    try {
      search_path(row.name, host);
    } catch (const program_end& end) {
      error = end.error_number;
    }
    EXPECT_EQ(error, row.error);
  }
}

TEST(name_rules, both_separators_name_the_same_path) {
  EXPECT_TRUE(same_path("C:\\LIBS\\A.TVK", "C:/LIBS/A.TVK"));
  // The bytes 0x82 and 0x90 compare as the same letter, but the next line shows that 0x82 is not
  // the same as a plain E.
  EXPECT_TRUE(same_path("C:\\\x82T\x82\\A.TVK", "C:\\\x90T\x90\\A.TVK"));
  EXPECT_FALSE(same_path("C:\\\x82T\x82\\A.TVK", "C:\\ETE\\A.TVK"));
  EXPECT_FALSE(same_path("C:\\LIBS\\A.TVK", "C:\\LIBS\\B.TVK"));
  // A trailing separator counts as a difference.
  EXPECT_FALSE(same_path("C:\\LIBS", "C:\\LIBS\\"));
}

// An opening keeps the path it gave the name it opened last only while the
// current drive's directory stays as it was.
TEST(name_rules, a_name_opened_again_after_the_directory_changed_is_shaped_there) {
  // One host serves the whole test, so the files of earlier openings remain to be counted. It is
  // declared before run, which is given its address, and so outlives it.
  testing::memory_host_files host = drives_only();
  testing::test_run run;
  run.run().devices.files = &host;
  // Going back to the root at the end opens the first file again, directly after an opening in
  // SUB\DEEPER; a path kept from there would be wrong.
  for (const char* directory : {"", "SUB", "SUB\\DEEPER", ""}) {
    host.directory_of_c = directory;
    open_file("notes.text", 1, file_mode::append);
    // Closing frees file number 1 for the next round.
    close_files();
  }
  // Four openings give three files, because the first and the last share C:\NOTES.TEX.
  EXPECT_EQ(host.files.size(), 3u);
  EXPECT_EQ(host.files.count("C:\\NOTES.TEX"), 1u);
  EXPECT_EQ(host.files.count("C:\\SUB\\NOTES.TEX"), 1u);
  EXPECT_EQ(host.files.count("C:\\SUB\\DEEPER\\NOTES.TEX"), 1u);
  EXPECT_EQ(host.misuse(), 0);
}

}  // namespace
}  // namespace tarvik
