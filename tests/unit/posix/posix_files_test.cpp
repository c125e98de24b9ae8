#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "unit/files/file_test_support.h"
#include "support/platform/name_pattern.h"

namespace tarvik {
namespace {

class posix_host : public file_test {
 protected:
  void folder(std::string_view name) { std::filesystem::create_directories(host_path(name)); }
  std::string first(std::string_view pattern) { return host().first_match(pattern); }
  static std::string read_one_line(std::string_view name) {
    open_file(name, 1, file_mode::input);
    select_file_input(1);
    std::string line = read_file_line();
    close_files();
    return line;
  }
};

// Before lib.tvk exists, the hidden file and the two folders fit the pattern by name alone, so the
// empty result shows that they are passed over.
TEST_F(posix_host, first_match_takes_only_ordinary_files) {
  put(".hidden.tvk", "");
  folder("sub.tvk");
  folder("libs.tvk/inner.tvk");
  EXPECT_EQ(first("C:\\*.TVK"), "");
  put("lib.tvk", "");
  EXPECT_EQ(first("C:\\*.TVK"), "lib.tvk");
  EXPECT_EQ(first("C:\\*.*"), "lib.tvk");
  EXPECT_EQ(first("C:\\SUB.TVK"), "") << "a folder is no match";
}

TEST_F(posix_host, first_match_follows_the_host_order) {
  for (int i = 0; i < 20; ++i) put("m" + std::to_string(i) + ".tvk", "");
  put("other.txt", "");
  std::string expected;
  // The order of a folder's entries is the host's own and not sorted, so the expected name is read
  // with readdir rather than written down.
  DIR* directory = opendir(host_path("").c_str());
  while (const dirent* entry = readdir(directory)) {
    if (matches_pattern("M*.TVK", entry->d_name)) {
      // Copied into the string at once, because d_name is not valid after closedir.
      expected = entry->d_name;
      break;
    }
  }
  closedir(directory);
  EXPECT_EQ(first("C:\\M*.TVK"), expected);
}

TEST_F(posix_host, first_match_finds_folders_in_any_case) {
  folder("Libs");
  put("Libs/Notes.TVK", "");
  put("README", "");
  EXPECT_EQ(first("C:\\LIBS\\*.TVK"), "Notes.TVK");
  EXPECT_EQ(first("C:/libs/notes.tvk"), "Notes.TVK");
  EXPECT_EQ(first("C:\\*.*"), "README");
  EXPECT_EQ(first("C:\\NOWHERE\\*.*"), "");
  EXPECT_EQ(first("C:\\README\\*.*"), "") << "a file is no folder";
}

TEST_F(posix_host, names_are_cp437_on_the_drive_and_utf8_on_the_host) {
  put("café.tvk", "ok\r\n");
  // These characters have no CP437 code, so the file cannot be named on the drive.
  put("日本.tvk", "");
  EXPECT_EQ(first("C:\\*.TVK"), "caf\x82.tvk");
  EXPECT_EQ(read_one_line("caf\x82.tvk"), "ok");
  // 0x94 is o with diaeresis in CP437. A new file gets its ASCII letters in capitals, while this
  // letter keeps its case.
  open_file("\x94l.txt", 1, file_mode::output);
  close_files();
  EXPECT_TRUE(exists("öL.TXT"));
}

TEST_F(posix_host, files_are_found_in_any_case_the_exact_name_first) {
  put("tvk.txt", "lower\r\n");
  folder("Libs");
  put("Libs/Lib.tvk", "deep\r\n");
  put("NOTES.TXT", "upper\r\n");
  put("notes.txt", "lower\r\n");
  EXPECT_EQ(read_one_line("TVK.TXT"), "lower");
  EXPECT_EQ(read_one_line("c:\\libs\\lib.tvk"), "deep");
  // The capitals come first even when the name asked for is spelled like the other file.
  EXPECT_EQ(read_one_line("notes.txt"), "upper");
}

// Beyond a to z: the CP437 letters that have both cases, in files, folders
// and the search, as Windows finds them.
TEST_F(posix_host, accented_letters_are_found_in_either_case) {
  folder("été");
  put("été/Ünï.tvk", "deep\r\n");
  put("ÉTÉ.TVK", "upper\r\n");
  EXPECT_EQ(read_one_line("\x82t\x82.tvk"), "upper");
  EXPECT_EQ(read_one_line("\x90T\x90\\\x81n\x8B.tvk"), "deep");
  EXPECT_EQ(first("C:\\\x90T\x90\\*.*"), "\x9An\x8B.tvk");
  open_file("\x90T\x90\\new.bas", 1, file_mode::output);
  close_files();
  EXPECT_TRUE(exists("été/NEW.BAS"));
  EXPECT_FALSE(exists("ete.tvk"));
  EXPECT_EQ(error_of([] { open_file("ete.tvk", 1, file_mode::input); }), 53);
}

// The spelling a name was found under holds for the run, so that a large
// folder is not read for every command; it is looked for again only once
// that file is gone.
TEST_F(posix_host, the_spelling_found_is_remembered_until_the_file_is_gone) {
  put("tvk.txt", "lower\r\n");
  EXPECT_EQ(read_one_line("TVK.TXT"), "lower");
  put("TVK.TXT", "upper\r\n");
  put("Tvk.Txt", "mixed\r\n");
  EXPECT_EQ(read_one_line("tvk.txt"), "lower");
  std::filesystem::remove(host_path("tvk.txt"));
  EXPECT_EQ(read_one_line("tvk.txt"), "upper");
  std::filesystem::remove(host_path("TVK.TXT"));
  EXPECT_EQ(read_one_line("tvk.txt"), "mixed");
}

// Until the file system's clock has ticked past the folder's last change:
// from then on every change gives the folder a later stamp, so a reading
// of it can be kept and must be let go at the next change.
void let_the_folder_age(const std::filesystem::path& folder) {
  struct stat status {};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  for (timespec now{};
       clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
       (now.tv_sec < status.st_mtim.tv_sec ||
        (now.tv_sec == status.st_mtim.tv_sec && now.tv_nsec <= status.st_mtim.tv_nsec));) {
  }
}

// One reading of the folder answers a name and its backup; a file that
// comes or goes after it is seen all the same.
TEST_F(posix_host, one_reading_of_a_folder_answers_a_name_and_its_backup) {
  put("out.bak", "kept\r\n");
  put("other.bas", "");
  let_the_folder_age(host_path(""));
  host_handle handle = -1;
  EXPECT_EQ(host().open("C:\\OUT.BAS", host_access::write, handle), host_failure::not_found);
  EXPECT_EQ(read_one_line("OUT.BAK"), "kept");
  put("Out.Bas", "made\r\n");
  EXPECT_EQ(read_one_line("OUT.BAS"), "made") << "a file made after the reading";
  let_the_folder_age(host_path(""));
  EXPECT_EQ(host().open("C:\\OUT.TXT", host_access::read, handle), host_failure::not_found);
  std::filesystem::remove(host_path("out.bak"));
  EXPECT_EQ(host().open("C:\\OUT.BAK", host_access::read, handle), host_failure::not_found)
      << "a file gone after the reading";
  let_the_folder_age(host_path(""));
  EXPECT_EQ(host().open("C:\\LIB.TVK", host_access::read, handle), host_failure::not_found);
  put("Lib.Tvk", "new\r\n");
  EXPECT_EQ(read_one_line("lib.tvk"), "new");
  // Our own create goes into the reading; what comes after it is seen.
  let_the_folder_age(host_path(""));
  EXPECT_EQ(host().open("C:\\NEW.BAS", host_access::write, handle), host_failure::not_found);
  ASSERT_EQ(host().create("C:\\NEW.BAS"), host_failure::none);
  EXPECT_EQ(host().open("C:\\NEW.BAK", host_access::read, handle), host_failure::not_found);
  let_the_folder_age(host_path(""));
  put("new.bak", "later\r\n");
  EXPECT_EQ(read_one_line("NEW.BAK"), "later");
  EXPECT_TRUE(exists("NEW.BAS"));
}

TEST_F(posix_host, writing_reaches_the_existing_file_whatever_its_case) {
  put("notes.txt", "old");
  open_file("NOTES.TXT", 1, file_mode::append);
  write_line("new");
  close_files();
  EXPECT_EQ(contents("notes.txt"), "oldnew\r\n");
  EXPECT_FALSE(exists("NOTES.TXT"));
}

TEST_F(posix_host, no_path_climbs_above_the_root) {
  host_handle handle = -1;
  // The climbing steps stop at the root, so this asks for a folder etc inside it, which is not
  // there. The next path needs no folder, so only its file is missing.
  EXPECT_EQ(host().open("C:\\..\\..\\..\\etc\\passwd", host_access::read, handle),
            host_failure::path_not_found);
  EXPECT_EQ(host().open("C:\\..\\..\\..\\passwd", host_access::read, handle),
            host_failure::not_found);
  EXPECT_EQ(host().open("D:\\X", host_access::read, handle), host_failure::path_not_found);
}

// A pipe without a writer must not stop the open: the data just ends. A pipe
// without a reader cannot take anything.
TEST_F(posix_host, a_pipe_opens_at_once) {
  ASSERT_EQ(mkfifo(host_path("FIFO").c_str(), 0600), 0);
  open_file("fifo", 1, file_mode::input);
  select_file_input(1);
  EXPECT_EQ(error_of([] { read_file_line(); }), 62);
  close_files();
  EXPECT_EQ(error_of([] { open_file("fifo", 1, file_mode::output); }), 68);
  // The refused open must not leave its file number in use.
  EXPECT_EQ(open_file_count(), 0);
}

TEST_F(posix_host, a_character_device_is_a_device) {
  // The link gives the device a name inside the test's folder.
  std::filesystem::create_symlink("/dev/null", host_path("NULL"));
  open_file("null", 1, file_mode::append);
  write_line("gone");
  close_files();
  open_file("null", 1, file_mode::input);
  select_file_input(1);
  EXPECT_EQ(error_of([] { read_file_item(); }), 62);
  close_files();
  EXPECT_EQ(host().open_handles(), 0u);
}

// An append right after one of ours, within the same clock tick, is taken
// as the file that append left only where the file still ends there: what
// another program did to it meanwhile is seen at once.
TEST_F(posix_host, a_change_just_after_an_append_is_seen_by_the_next) {
  struct change_case {
    const char* what;
    std::function<void()> change;
    std::string after;
    bool device;
  };
  const std::vector<change_case> cases = {
      {"a line appended by another program",
       [&] { std::ofstream(host_path("LIB.TXT"), std::ios::binary | std::ios::app) << "X\r\n"; },
       "one\r\nHELLO\r\nX\r\nTWO\r\n", false},
      {"a mark appended",
       [&] { std::ofstream(host_path("LIB.TXT"), std::ios::binary | std::ios::app) << '\x1a'; },
       "one\r\nHELLO\r\nTWO\r\n", false},
      {"the file cut shorter", [&] { std::filesystem::resize_file(host_path("LIB.TXT"), 5); },
       "one\r\nTWO\r\n", false},
      {"a device put in its place",
       [&] {
         std::filesystem::remove(host_path("LIB.TXT"));
         std::filesystem::create_symlink("/dev/null", host_path("LIB.TXT"));
       },
       "", true},
  };
  for (const change_case& row : cases) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(host_path("LIB.TXT"));
    put("LIB.TXT", "one\r\n");
    open_file("lib.txt", 1, file_mode::append);
    write_line("HELLO");
    close_files();
    row.change();
    host_handle handle = -1;
    ASSERT_EQ(host().open("C:\\LIB.TXT", host_access::append, handle), host_failure::none);
    EXPECT_EQ(host().is_character_device(handle), row.device);
    host().close(handle);
    open_file("lib.txt", 1, file_mode::append);
    write_line("TWO");
    close_files();
    EXPECT_EQ(contents("LIB.TXT"), row.after);
  }
}

}  // namespace
}  // namespace tarvik
