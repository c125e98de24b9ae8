// An output opened keeping its backup: which name the copy gets, and which
// error a copy that fails raises, with the file itself untouched.
#include <string>
#include <vector>

#include "file_test_support.h"

namespace tarvik {
namespace {

class backup : public file_test {};

TEST_F(backup, the_copy_gets_the_extension_bak_in_the_same_folder) {
  struct name_case {
    const char* typed;
    const char* file;    // as on the host, before and after
    const char* backup;  // "" for none
  };
  const std::vector<name_case> cases = {
      {"notes.tex", "NOTES.TEX", "NOTES.BAK"},
      {"notes", "NOTES", "NOTES.BAK"},
      {"sub\\a.b", "SUB/A.B", "SUB/A.BAK"},
      {"sub\\..\\c.bas", "C.BAS", "C.BAK"},
      {"x.bak", "X.BAK", ""},
  };
  std::filesystem::create_directory(host_path("SUB"));
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.typed);
    put(c.file, "work\r\n");
    EXPECT_EQ(error_of([&] {
                open_output_keeping_backup(c.typed, 1);
                close_files();
              }),
              0);
    EXPECT_EQ(contents(c.file), "");
    if (*c.backup != '\0') {
      EXPECT_EQ(contents(c.backup), "work\r\n");
      std::filesystem::remove(host_path(c.backup));
    }
    std::filesystem::remove(host_path(c.file));
  }
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(host_path(""))) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(left, std::vector<std::string>{"SUB"}) << "a copy left behind";
}

TEST_F(backup, a_failing_copy_raises_the_file_rules_error) {
  using enum host_failure;
  struct failure_case {
    host_failure failure;
    int error;
  };
  const std::vector<failure_case> cases = {
      {disk_full, 61},         {directory_full, 61},  {access_denied, 75},
      {sharing_violation, 70}, {write_protected, 70}, {path_not_found, 76},
      {too_many_open, 67},     {device_failure, 57},  {other, 75},
  };
  put("OUT.BAS", "work\r\n");
  for (const failure_case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failure));
    host().fail_copies(c.failure);
    EXPECT_EQ(error_of([] { open_output_keeping_backup("out.bas", 1); }), c.error);
    EXPECT_EQ(error_of([] { close_files(); }), 0);
    EXPECT_EQ(contents("OUT.BAS"), "work\r\n");
    EXPECT_FALSE(exists("OUT.BAK"));
    EXPECT_EQ(host().open_handles(), 0u);
  }
}

// The output must open for writing before anything is copied: the error
// is the one its open would raise, and an older BAK stays. The hidden copy
// that a killed run left goes all the same.
TEST_F(backup, an_output_that_does_not_open_for_writing_gets_no_backup) {
  put("OUT.BAS", "work\r\n");
  put("OUT.BAK", "older\r\n");
  put(".tarvik-copy-OUT.BAK", "a part of a copy");
  host().fail_next_open(host_failure::access_denied, host_access::write);
  EXPECT_EQ(error_of([] { open_output_keeping_backup("out.bas", 1); }), 75);
  EXPECT_EQ(contents("OUT.BAK"), "older\r\n");
  EXPECT_FALSE(exists(".tarvik-copy-OUT.BAK"));
  EXPECT_EQ(host().open_handles(), 0u);
  EXPECT_EQ(error_of([] {
              open_output_keeping_backup("out.bas", 1);
              close_files();
            }),
            0);
  EXPECT_EQ(contents("OUT.BAK"), "work\r\n");
  EXPECT_EQ(contents("OUT.BAS"), "");
}

}  // namespace
}  // namespace tarvik
