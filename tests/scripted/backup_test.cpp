// The generator empties its output file at the start; a file with work in
// it is kept as NAME.BAK first, and a backup that cannot be made ends the
// run before the file is touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scripted/run_binary.h"

namespace {

using scripted::after_header;
using scripted::folder;
using scripted::others_can_run;
using scripted::run_binary;

const std::string header_start = "'Tarvik_1 compiler version 0.72\r\n'I.D.# ";

std::set<std::string> names_in(const folder& here) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(here.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(backups, a_file_with_work_in_it_is_kept_as_bak) {
  struct backup_case {
    const char* what;
    std::string existing;  // the file there before; "" for none
    std::string contents;
    std::string typed;
    std::string output;  // the file the run writes
    std::set<std::string> files_after;
  };
  const std::string work = "'old header\r\ncls\r\n";
  // clang-format off
  const backup_case cases[] = {
      {"a name with extension", "HELLO.BAS", work, "hello.bas", "HELLO.BAS", {"HELLO.BAS", "HELLO.BAK"}},
      {"a name without extension", "NOTES", work, "notes", "NOTES", {"NOTES", "NOTES.BAK"}},
      {"a long name, shaped", "VERYLONG.NAM", work, "verylongname", "VERYLONG.NAM",
       {"VERYLONG.NAM", "VERYLONG.BAK"}},
      {"found in another case", "hello.bas", work, "HELLO.BAS", "hello.bas", {"hello.bas", "HELLO.BAK"}},
      {"an empty file", "OUT.BAS", "", "out.bas", "OUT.BAS", {"OUT.BAS"}},
      {"a new file", "", "", "out.bas", "OUT.BAS", {"OUT.BAS"}},
      {"an output that is a BAK itself", "OLD.BAK", work, "old.bak", "OLD.BAK", {"OLD.BAK"}},
  };
  // clang-format on
  for (const backup_case& c : cases) {
    SCOPED_TRACE(c.what);
    folder here;
    if (!c.existing.empty()) here.write(c.existing, c.contents);
    auto result = run_binary(TARVGEN_PATH, here, c.typed + "\ncls\nsystem\n");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(here.read(c.output).rfind(header_start, 0), 0u);
    EXPECT_EQ(after_header(here.read(c.output)), "cls\r\n");
    EXPECT_EQ(names_in(here), c.files_after);
    for (const std::string& name : c.files_after) {
      if (name != c.output) {
        EXPECT_EQ(here.read(name), c.contents) << name;
      }
    }
  }
}

TEST(backups, a_second_start_keeps_the_first_run_and_replaces_an_older_bak) {
  folder here;
  here.write("OUT.BAK", "older\r\n");
  ASSERT_EQ(run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\nsystem\n").status, 0);
  const std::string first_run = here.read("OUT.BAS");
  ASSERT_EQ(run_binary(TARVGEN_PATH, here, "OUT.BAS\nsystem\n").status, 0);
  EXPECT_EQ(here.read("OUT.BAK"), first_run);
  EXPECT_EQ(after_header(here.read("OUT.BAS")), "");
}

// The output file itself may be written; only the folder refuses the copy.
TEST(backups, a_backup_refused_by_a_read_only_folder_ends_before_the_file_is_touched) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP() << "a folder made read-only by its permissions, run as nobody, is POSIX only: "
                  "Windows does not enforce a folder's read-only attribute";
#endif
  if (::geteuid() == 0 && !others_can_run(TARVGEN_PATH)) {
    GTEST_SKIP() << "running as root, and nobody may not start " << TARVGEN_PATH;
  }
  folder here;
  here.write("OUT.BAS", "keep me\r\n");
  here.write("OUT.BAK", "older\r\n");
  ASSERT_EQ(::chmod((here.path() / "OUT.BAS").c_str(), 0666), 0);
  ASSERT_EQ(::chmod(here.path().c_str(), 0555), 0);
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\nsystem\n", {.as_nobody = true});
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("Formatting....\n\nPath/File access error in module tarvgen"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(here.read("OUT.BAS"), "keep me\r\n");
  EXPECT_EQ(here.read("OUT.BAK"), "older\r\n");
  EXPECT_EQ(names_in(here), (std::set<std::string>{"OUT.BAS", "OUT.BAK"}));
}

// A folder where the BAK would go cannot be replaced by the copy: the system
// refuses it, on every host.
TEST(backups, a_backup_refused_by_a_folder_of_its_name_ends_before_the_file_is_touched) {
  folder here;
  here.write("OUT.BAS", "keep me\r\n");
  std::filesystem::create_directory(here.path() / "OUT.BAK");
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\nsystem\n");
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("Formatting....\n\nPath/File access error in module tarvgen"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(here.read("OUT.BAS"), "keep me\r\n");
  EXPECT_TRUE(std::filesystem::is_directory(here.path() / "OUT.BAK"));
  EXPECT_EQ(names_in(here), (std::set<std::string>{"OUT.BAS", "OUT.BAK"}));
}

// A file-size limit refuses the copy's bytes as a full disk does.
TEST(backups, a_backup_without_room_is_disk_full_and_keeps_both_files) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP() << "a file-size limit (RLIMIT_FSIZE) is POSIX only; Windows has no per-process one";
#endif
  folder here;
  const std::string work(400, 'w');
  here.write("OUT.BAS", work);
  here.write("OUT.BAK", "older\r\n");
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\nsystem\n", {.file_size_limit = 300});
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("Formatting....\n\nDisk full in module tarvgen"), std::string::npos)
      << result.output;
  EXPECT_EQ(here.read("OUT.BAS"), work);
  EXPECT_EQ(here.read("OUT.BAK"), "older\r\n");
  EXPECT_EQ(names_in(here), (std::set<std::string>{"OUT.BAS", "OUT.BAK"}));
}

// An output that cannot be written ends the run before its backup: the
// older BAK stays as it was.
TEST(backups, a_read_only_output_leaves_an_older_bak_as_it_was) {
  if (::geteuid() == 0 && !others_can_run(TARVGEN_PATH)) {
    GTEST_SKIP() << "running as root, and nobody may not start " << TARVGEN_PATH;
  }
  folder here;
  here.write("OUT.BAS", "keep me\r\n");
  here.write("OUT.BAK", "older\r\n");
  ASSERT_EQ(::chmod((here.path() / "OUT.BAS").c_str(), 0444), 0);
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\nsystem\n", {.as_nobody = true});
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("Formatting....\n\nPath/File access error in module tarvgen"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(here.read("OUT.BAS"), "keep me\r\n");
  EXPECT_EQ(here.read("OUT.BAK"), "older\r\n");
}

// A name that is a link is written through to its target; the backup sits
// beside the link under its name; a link to the BAK itself ends with 75
// before anything is touched.
TEST(backups, links_are_written_through_and_never_lose_the_bak) {
  struct link_case {
    const char* what;
    const char* target;         // where OUT.BAS leads
    const char* target_before;  // its contents, nullptr: it does not exist
    int status;
    const char* bak_after;  // nullptr: no OUT.BAK
    const char* report;     // the error a run that fails ends with
  };
  const link_case cases[] = {
      {"a link to the BAK", "OUT.BAK", "precious\r\n", 255, "precious\r\n",
       "Path/File access error"},
      {"a link to a file in a folder", "sub/REAL.BAS", "work\r\n", 0, "work\r\n", nullptr},
      {"a dangling link", "NEW.BAS", nullptr, 0, nullptr, nullptr},
      {"a dangling link into a missing folder", "nodir/T.BAS", nullptr, 255, nullptr,
       "Path not found"},
  };
  for (const link_case& c : cases) {
    SCOPED_TRACE(c.what);
    folder here;
    std::filesystem::create_directory(here.path() / "sub");
    if (c.target_before) here.write(c.target, c.target_before);
    std::filesystem::create_symlink(c.target, here.path() / "OUT.BAS");
    auto result = run_binary(TARVGEN_PATH, here, "out.bas\ncls\nsystem\n");
    EXPECT_EQ(result.status, c.status) << result.output;
    EXPECT_TRUE(std::filesystem::is_symlink(here.path() / "OUT.BAS"));
    if (c.status == 0) {
      EXPECT_EQ(after_header(here.read(c.target)), "cls\r\n");
    } else {
      EXPECT_NE(
          result.output.find("Formatting....\n\n" + std::string(c.report) + " in module tarvgen"),
          std::string::npos)
          << result.output;
    }
    if (c.bak_after) {
      EXPECT_EQ(here.read("OUT.BAK"), c.bak_after);
    } else {
      EXPECT_FALSE(std::filesystem::exists(here.path() / "OUT.BAK"));
    }
  }
}

// The hidden copy of a run killed while copying is taken over or removed by
// the next run on that name, also by one that fails on its output; one that
// a running copy holds stays.
TEST(backups, the_copy_a_killed_run_left_is_removed_by_the_next_run) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP() << "the hidden copy is held by flock here; on Windows by its share mode";
#endif
  struct leftover_case {
    const char* what;
    const char* output;  // OUT.BAS before, nullptr: none
    bool held;           // a copy in progress holds it
    bool output_is_folder = false;
  };
  const leftover_case cases[] = {
      {"a backup made", "work\r\n", false},
      {"nothing to keep", nullptr, false},
      {"a copy still running", nullptr, true},
      {"a run that fails on its output", nullptr, false, true},
  };
  for (const leftover_case& c : cases) {
    SCOPED_TRACE(c.what);
    folder here;
    if (c.output) here.write("OUT.BAS", c.output);
    if (c.output_is_folder) std::filesystem::create_directory(here.path() / "OUT.BAS");
    here.write(".tarvik-copy-OUT.BAK", std::string(100000, 'p'));
    const int holder = ::open((here.path() / ".tarvik-copy-OUT.BAK").c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    if (c.held) {
      ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    }
    if (!c.held) ::close(holder);
    auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\nsystem\n");
    EXPECT_EQ(result.status, c.output_is_folder ? 255 : 0) << result.output;
    std::set<std::string> expected{"OUT.BAS"};
    if (c.output) expected.insert("OUT.BAK");
    if (c.held) expected.insert(".tarvik-copy-OUT.BAK");
    EXPECT_EQ(names_in(here), expected);
    if (c.output) {
      EXPECT_EQ(here.read("OUT.BAK"), c.output);
    }
    if (c.held) ::close(holder);
  }
}

}  // namespace
