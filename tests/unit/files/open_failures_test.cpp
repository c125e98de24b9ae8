/*
 * Makes openings fail and checks the error number raised, and that neither an open file nor a host
 * handle is left behind. The first tests ask the fixture's host for chosen failures of opens,
 * creations or reads. Later ones use real missing folders, permission bits and files already open.
 * Failures asked of the host outlast a single opening, so a test that runs several cases has to
 * clear them in between.
 */
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <optional>
#include <vector>

#include "file_test_support.h"

namespace tarvik {
namespace {

using failure = host_failure;
using access = host_access;

// Rows fill this by position: `{access_denied, {}, 1}` means with whatever access, after one open
// has gone through.
struct open_rule {
  failure fails;
  std::optional<access> only = std::nullopt;  // the access it hits; any when not given
  int let_pass = 0;                           // opens that go through first
};

struct open_case {
  const char* what;
  file_mode mode;
  // When false, output and append have to create the file, which is how a row reaches the creation
  // failures.
  bool file_exists;
  // Failures asked of the opens, in order.
  std::vector<open_rule> opens;
  // What the host answers to a creation; `none` lets it succeed.
  failure create = failure::none;
  int error;
};

class open_failures : public file_test {};

// The number depends on the mode as well as on the failure: `other` gives 53 for input, 67 for
// output and 75 for append.
TEST_F(open_failures, every_host_failure_of_an_open_raises_its_error) {
  using enum host_failure;
  const auto in = file_mode::input;
  const auto out = file_mode::output;
  const auto app = file_mode::append;
  const auto rw = access::append;  // read and write, writing at the end
  const auto wo = access::write;
  // In the "reopen after create" rows the file is absent and one open passes, so the failure
  // strikes the open that follows the creation. Append refused with read and write access tries
  // again with write access alone. If that works the error is 75 even after a sharing violation;
  // if it fails, the second failure decides: `access_denied` then `sharing_violation` gives 70.
  const std::vector<open_case> cases = {
      {"input, folder missing", in, true, {{path_not_found}}, none, 76},
      {"input, no room to open", in, true, {{too_many_open}}, none, 67},
      {"input, read-only or folder", in, true, {{access_denied}}, none, 75},
      {"input, shared", in, true, {{sharing_violation}}, none, 70},
      {"input, locked", in, true, {{lock_violation}}, none, 70},
      {"input, missing", in, true, {{not_found}}, none, 53},
      {"input, anything else", in, true, {{other}}, none, 53},
      {"input, disk full", in, true, {{disk_full}}, none, 53},
      {"input, write-protected", in, true, {{write_protected}}, none, 70},
      {"input, no medium", in, true, {{not_ready}}, none, 71},
      {"input, unreadable medium", in, true, {{bad_media}}, none, 72},
      {"input, no such unit", in, true, {{no_such_unit}}, none, 68},
      {"input, device failure", in, true, {{device_failure}}, none, 57},
      {"input, device not ready", in, true, {{device_not_ready}}, none, 24},
      {"input, out of paper", in, true, {{out_of_paper}}, none, 27},
      {"input, write fault", in, true, {{write_fault}}, none, 25},
      {"output, folder missing", out, true, {{path_not_found}}, none, 76},
      {"output, no room to open", out, true, {{too_many_open}}, none, 67},
      {"output, refused", out, true, {{access_denied}}, none, 75},
      {"output, locked", out, true, {{lock_violation}}, none, 70},
      {"output, anything else", out, true, {{other}}, none, 67},
      {"output, write-protected", out, true, {{write_protected}}, none, 70},
      {"output, create: directory full", out, false, {}, directory_full, 67},
      {"output, create: refused", out, false, {}, access_denied, 75},
      {"output, create: write-protected", out, false, {}, write_protected, 70},
      {"output, create: anything else", out, false, {}, other, 67},
      {"output, reopen after create refused", out, false, {{access_denied, {}, 1}}, none, 75},
      {"output, reopen after create fails", out, false, {{other, {}, 1}}, none, 67},
      {"append, folder missing", app, true, {{path_not_found}}, none, 76},
      {"append, anything else", app, true, {{other}}, none, 75},
      {"append, no medium", app, true, {{not_ready}}, none, 71},
      {"append, cannot read", app, true, {{access_denied, rw}}, none, 75},
      {"append, shared, cannot read", app, true, {{sharing_violation, rw}}, none, 75},
      {"append, refused twice", app, true, {{access_denied, rw}, {access_denied, wo}}, none, 75},
      {"append, shared twice", app, true, {{access_denied, rw}, {sharing_violation, wo}}, none, 70},
      {"append, refused, then other", app, true, {{access_denied, rw}, {other, wo}}, none, 75},
      {"append, create: directory full", app, false, {}, directory_full, 67},
      {"append, create: refused", app, false, {}, access_denied, 75},
      {"append, create: anything else", app, false, {}, other, 75},
  };
  for (const open_case& row : cases) {
    SCOPED_TRACE(row.what);
    // A rule the previous row did not use up would otherwise strike this one.
    host().heal();
    // Earlier rows may have created the file, and rows that test creation need it gone. Removing a
    // file that is not there is no error.
    std::filesystem::remove(host_path("F.TXT"));
    if (row.file_exists) put("F.TXT", "old");
    // The order of the calls matters: in the two-step append rows the first rule is meant for the
    // first attempt.
    for (const open_rule& rule : row.opens) {
      host().fail_next_open(rule.fails, rule.only, rule.let_pass);
    }
    host().fail_creates(row.create);
    EXPECT_EQ(error_of([&] { open_file("f.txt", 1, row.mode); }), row.error);
    // Checked apart from the handles: the first count is of the program's open files, the second
    // of what the host still holds.
    EXPECT_EQ(open_file_count(), 0);
    EXPECT_EQ(host().open_handles(), 0u) << "a handle of the failed open stays open";
  }
}

TEST_F(open_failures, append_that_cannot_read_tries_write_access_alone) {
  put("F.TXT", "old");
  // Limited to the read-and-write attempt, so the attempt with write access alone succeeds. The
  // opening must still end in 75 and leave the text untouched.
  host().fail_next_open(failure::access_denied, access::append);
  EXPECT_EQ(error_of([] { open_file("f.txt", 1, file_mode::append); }), 75);
  EXPECT_EQ(host().opens_tried(), (std::vector<access>{access::append, access::write}));
  EXPECT_EQ(contents("F.TXT"), "old");
}

// Here the open itself succeeds and the failure comes from a read made while append looks for its
// position. A handle already exists by then, so this error path has to close it.
TEST_F(open_failures, a_failing_append_position_closes_the_handle) {
  put("F.TXT", "old");
  host().fail_reads(failure::device_failure);
  EXPECT_EQ(error_of([] { open_file("f.txt", 1, file_mode::append); }), 57);
  EXPECT_EQ(open_file_count(), 0);
  EXPECT_EQ(host().open_handles(), 0u);
}

// No failure is asked for; the numbers come from the real file system and from checks on the
// arguments. A missing file gives 53, a missing folder 76, and so does a file used as a folder.
// Numbers 0 and 256 lie just outside the range 1 to 255. The last three rows show that the errors
// of the name rules come through `open_file` unchanged.
TEST_F(open_failures, real_failures_of_the_host) {
  std::filesystem::create_directory(host_path("FOLDER"));
  put("NOTES.TXT", "x");
  struct real_case {
    const char* name;
    int number;
    file_mode mode;
    int error;
  };
  const std::vector<real_case> cases = {
      {"missing.txt", 1, file_mode::input, 53},
      {"nowhere\\notes.txt", 1, file_mode::input, 76},
      {"nowhere\\notes.txt", 1, file_mode::output, 76},
      {"notes.txt\\x.txt", 1, file_mode::input, 76},
      {"folder", 1, file_mode::input, 75},
      {"folder", 1, file_mode::output, 75},
      {"folder", 1, file_mode::append, 75},
      {"", 1, file_mode::input, 52},
      {"notes.txt", 0, file_mode::input, 52},
      {"notes.txt", 256, file_mode::input, 52},
      {"*.txt", 1, file_mode::input, 64},
      {"pipe:", 1, file_mode::output, 80},
      {"lpt1:", 1, file_mode::output, 68},
  };
  for (const real_case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(error_of([&] { open_file(row.name, row.number, row.mode); }), row.error);
    EXPECT_EQ(open_file_count(), 0);
    EXPECT_EQ(host().open_handles(), 0u);
  }
  // Output creates a missing file but not a missing folder.
  EXPECT_FALSE(exists("NOWHERE"));
}

TEST_F(open_failures, permissions_refuse_access) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX permission bits: Windows has no write-only file";
#else
  // Root passes the permission checks, so the openings below would succeed.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  put("READONLY.TXT", "keep");
  put("WRONLY.TXT", "keep");
  // 0444 lets everyone read and nobody write; 0200 lets the owner write but not read.
  chmod(host_path("READONLY.TXT").c_str(), 0444);
  chmod(host_path("WRONLY.TXT").c_str(), 0200);
  EXPECT_EQ(error_of([] { open_file("readonly.txt", 1, file_mode::output); }), 75);
  EXPECT_EQ(error_of([] { open_file("readonly.txt", 1, file_mode::append); }), 75);
  EXPECT_EQ(error_of([] { open_file("wronly.txt", 1, file_mode::input); }), 75);
  // Append needs to read: write access alone is not enough.
  EXPECT_EQ(error_of([] { open_file("wronly.txt", 1, file_mode::append); }), 75);
  EXPECT_EQ(host().open_handles(), 0u);
  // Gives the owner read access back, without which `contents` could not read the file. Both texts
  // must survive the refused openings.
  chmod(host_path("WRONLY.TXT").c_str(), 0600);
  EXPECT_EQ(contents("READONLY.TXT"), "keep");
  EXPECT_EQ(contents("WRONLY.TXT"), "keep");
#endif
}

// Error 55 has two causes here: the number is already in use, or the file is already open and one
// of the two openings writes. Two inputs on one file are allowed. The file is recognised under
// another spelling, with a different case, separator or drive prefix.
TEST_F(open_failures, a_file_open_for_writing_is_not_opened_twice) {
#ifdef _WIN32
  // The folder is its drive's current directory (its long name cannot be
  // spelt in eight-plus-three): the drive's current directory it is.
  const char drive = host_path("").string()[0];
  const std::string slashed = std::string(1, drive) + ":./a.txt";
  // Turns an upper-case drive letter into lower case: 'C' - 'A' + 'a' is 'c'.
  const std::string lower_drive = std::string(1, static_cast<char>(drive - 'A' + 'a')) + ":A.txt";
#else
  const std::string slashed = "C:/a.txt";
  const std::string lower_drive = "c:\\A.txt";
#endif
  put("A.TXT", "x");
  open_file("a.txt", 1, file_mode::input);
  // A different file, refused only because number 1 is taken. The refusal must come before the
  // file is created, as the last check confirms.
  EXPECT_EQ(error_of([] { open_file("b.txt", 1, file_mode::output); }), 55);
  EXPECT_EQ(error_of([] { open_file("A.TXT", 2, file_mode::output); }), 55);
  EXPECT_EQ(error_of([&] { open_file(slashed, 2, file_mode::append); }), 55);
  // This one succeeds, so number 2 stays open until `close_files` closes both.
  EXPECT_EQ(error_of([] { open_file("a.txt", 2, file_mode::input); }), 0);
  close_files();
  open_file("a.txt", 1, file_mode::append);
  // The reverse order: the first opening writes, so even a reader is refused.
  EXPECT_EQ(error_of([&] { open_file(lower_drive, 2, file_mode::input); }), 55);
  EXPECT_EQ(open_file_count(), 1);
  EXPECT_FALSE(exists("B.TXT"));
}

}  // namespace
}  // namespace tarvik
