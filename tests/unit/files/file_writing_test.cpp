#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "file_test_support.h"

namespace tarvik {
namespace {

class file_writing : public file_test {};

TEST_F(file_writing, output_to_an_existing_file_without_writing_leaves_it_empty) {
  put("OLD.TXT", "old contents\r\n");
  open_file("old.txt", 1, file_mode::output);
  close_files();
  EXPECT_EQ(contents("OLD.TXT"), "");
}

TEST_F(file_writing, texts_numbers_and_line_ends) {
  open_file("out.txt", 1, file_mode::output);
  select_file_output(1);
  write_file_text("ab");
  write_file_number(3);
  end_file_line();
  write_line("");
  write_line(std::string(300, 'x'));
  select_file_output(1);
  write_file_number(-0.5f);
  write_file_text("\x1a\x80\xff");
  end_file_line();
  close_files();
  EXPECT_EQ(contents("OUT.TXT"), "ab 3 \r\n\r\n" + std::string(300, 'x') + "\r\n-.5 \x80\xff\r\n");
}

// Every byte but the end-of-file mark, which is never written.
TEST_F(file_writing, every_byte_value_but_ctrl_z_is_written_unchanged) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += static_cast<char>(code);
  std::string written = all;
  written.erase(26, 1);
  open_file("bytes.bin", 1, file_mode::output);
  select_file_output(1);
  write_file_text(all);
  write_file_text(all);
  close_files();
  EXPECT_EQ(contents("BYTES.BIN"), written + written);
}

// The old contents go with the first write-out, not at the open.
TEST_F(file_writing, a_disk_file_is_written_when_its_buffer_fills_and_when_it_is_closed) {
  put("OLD.TXT", "old contents");
  open_file("old.txt", 1, file_mode::output);
  select_file_output(1);
  write_file_text(std::string(511, 'a'));
  EXPECT_EQ(contents("OLD.TXT"), "old contents");
  write_file_text("bc");
  EXPECT_EQ(contents("OLD.TXT"), std::string(511, 'a') + "b");
  end_file_line();
  EXPECT_EQ(host().write_calls(), 1);
  close_files();
  EXPECT_EQ(contents("OLD.TXT"), std::string(511, 'a') + "bc\r\n");
  EXPECT_EQ(host().write_calls(), 2);
}

TEST_F(file_writing, append_finds_its_position) {
  struct append_case {
    const char* what;
    std::string before;
    std::string after;
  };
  const std::string mark = "\x1a";
  const std::string twenty = "abcdefghijklmnopqrst";
  const std::vector<append_case> cases = {
      {"empty file", "", "HELLO\r\n"},
      {"no mark", "one\r\n", "one\r\nHELLO\r\n"},
      {"mark as last byte", "one\r\n" + mark, "one\r\nHELLO\r\n"},
      {"mark followed by 20 bytes", "one\r\n" + mark + twenty,
       "one\r\nHELLO\r\n" + twenty.substr(6)},
      {"first mark of the last 128 bytes", "one" + mark + "two" + mark, "oneHELLO\r\n"},
      {"mark 200 bytes before the end", "x" + mark + std::string(199, 'y'),
       "x" + mark + std::string(199, 'y') + "HELLO\r\n"},
      {"mark exactly 128 bytes before the end", "x" + mark + std::string(127, 'y'),
       "xHELLO\r\n" + std::string(121, 'y')},
      {"mark 129 bytes before the end", "x" + mark + std::string(128, 'y'),
       "x" + mark + std::string(128, 'y') + "HELLO\r\n"},
  };
  for (const append_case& row : cases) {
    SCOPED_TRACE(row.what);
    put("LIB.TXT", row.before);
    open_file("lib.txt", 1, file_mode::append);
    write_line("HELLO");
    close_files();
    EXPECT_EQ(contents("LIB.TXT"), row.after);
  }
}

// The look for a mark is saved only while the file is as this program's
// last append left it.
TEST_F(file_writing, an_append_after_an_append_reads_nothing_unless_the_file_changed) {
  put("LIB.TXT", "one\r\n");
  open_file("lib.txt", 1, file_mode::append);
  write_line("HELLO");
  close_files();
  host().fail_reads(host_failure::device_failure);
  open_file("lib.txt", 1, file_mode::append);
  write_line("TWO");
  close_files();
  host().heal();
  EXPECT_EQ(contents("LIB.TXT"), "one\r\nHELLO\r\nTWO\r\n");
}

TEST_F(file_writing, a_mark_put_in_by_another_program_since_the_last_append_is_written_over) {
  struct change_case {
    const char* what;
    std::function<void()> change;
    std::string after;
  };
  const std::vector<change_case> cases = {
      {"a mark appended",
       [&] { std::ofstream(host_path("LIB.TXT"), std::ios::binary | std::ios::app) << '\x1a'; },
       "one\r\nHELLO\r\nTWO\r\n"},
      {"the last byte made a mark, same size",
       [&] {
         std::fstream file(host_path("LIB.TXT"), std::ios::binary | std::ios::in | std::ios::out);
         file.seekp(-1, std::ios::end);
         file << '\x1a';
       },
       "one\r\nHELLO\rTWO\r\n"},
      {"another file of the same size put in its place",
       [&] {
         put("NEW.TXT", "one\r\nHELLO\r\x1a");
         std::filesystem::rename(host_path("NEW.TXT"), host_path("LIB.TXT"));
       },
       "one\r\nHELLO\rTWO\r\n"},
  };
  for (const change_case& row : cases) {
    SCOPED_TRACE(row.what);
    put("LIB.TXT", "one\r\n");
    open_file("lib.txt", 1, file_mode::append);
    write_line("HELLO");
    close_files();
    // Past the clock's tick: a change within the same tick as the append
    // has a change time the append's own could have.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    row.change();
    open_file("lib.txt", 1, file_mode::append);
    write_line("TWO");
    close_files();
    EXPECT_EQ(contents("LIB.TXT"), row.after);
  }
}

TEST_F(file_writing, output_and_append_create_a_missing_file_with_the_rules_name) {
  open_file("notes.text", 1, file_mode::output);
  close_files();
  EXPECT_TRUE(exists("NOTES.TEX"));
  open_file("verylongname", 1, file_mode::append);
  write_line("a");
  close_files();
  EXPECT_EQ(contents("VERYLONG.NAM"), "a\r\n");
}

TEST_F(file_writing, select_errors) {
  put("IN.TXT", "x");
  open_file("in.txt", 1, file_mode::input);
  open_file("out.txt", 2, file_mode::output);
  open_file("app.txt", 3, file_mode::append);
  EXPECT_EQ(error_of([] { select_file_output(0); }), 52);
  EXPECT_EQ(error_of([] { select_file_output(256); }), 52);
  EXPECT_EQ(error_of([] { select_file_output(4); }), 52);
  EXPECT_EQ(error_of([] { select_file_output(1); }), 54);
  EXPECT_EQ(error_of([] { select_file_input(4); }), 52);
  EXPECT_EQ(error_of([] { select_file_input(2); }), 62);
  EXPECT_EQ(error_of([] { select_file_input(3); }), 62);
  EXPECT_EQ(error_of([] { select_file_input(1); }), 0);
}

TEST_F(file_writing, close_files_closes_what_is_listed_and_ends_the_selection) {
  open_file("a.txt", 1, file_mode::output);
  open_file("b.txt", 2, file_mode::output);
  select_file_output(1);
  write_file_text("a");
  close_files({7, 1});
  EXPECT_EQ(contents("A.TXT"), "a");
  EXPECT_EQ(open_file_count(), 1);
  EXPECT_EQ(error_of([] { write_file_text("lost"); }), 52) << "the selection outlived close_files";
  close_files();
  EXPECT_EQ(open_file_count(), 0);
  EXPECT_EQ(host().open_handles(), 0u);
  EXPECT_EQ(error_of([] { close_files(); }), 0);
}

// A write of an output that fails part way is cut back to where it began,
// as an append is; what earlier writes put there stays.
TEST_F(file_writing, an_output_write_that_fails_part_way_is_cut_back) {
  struct cut_case {
    const char* what;
    std::size_t room;  // bytes the disk takes
    host_failure then;
    int error;
    std::size_t kept;  // bytes of the text in the file afterwards
  };
  const std::vector<cut_case> cases = {
      {"full in the first buffer", 100, host_failure::disk_full, 61, 0},
      {"half a write, then an I/O error", 300, host_failure::device_failure, 57, 0},
      {"full in the second buffer", 550, host_failure::disk_full, 61, 512},
  };
  for (const cut_case& row : cases) {
    SCOPED_TRACE(row.what);
    host().heal();
    put("OUT.TXT", std::string(2000, 'o'));
    open_file("out.txt", 1, file_mode::output);
    host().limit_writes(row.room, row.then);
    EXPECT_EQ(error_of([] {
                write_line(std::string(600, 'z'));
                close_files();
              }),
              row.error);
    EXPECT_EQ(open_file_count(), 0);
    EXPECT_EQ(host().open_handles(), 0u);
    EXPECT_EQ(contents("OUT.TXT"), std::string(row.kept, 'z'));
  }
}

TEST_F(file_writing, a_full_disk_at_close_drops_that_file_and_closing_goes_on) {
  open_file("a.txt", 1, file_mode::output);
  open_file("b.txt", 2, file_mode::output);
  write_line("first");
  select_file_output(2);
  write_file_text("second");
  end_file_line();
  host().limit_writes(3);
  EXPECT_EQ(error_of([] { close_files(); }), 61);
  EXPECT_EQ(open_file_count(), 1);
  host().heal();
  close_files();
  EXPECT_EQ(contents("A.TXT"), "");  // cut back: no part of a line
  EXPECT_EQ(contents("B.TXT"), "second\r\n");
  EXPECT_EQ(host().open_handles(), 0u);
}

// An append is whole or absent: its lines, however many buffers they fill,
// go out in one write at the close, and a disk that fills meanwhile leaves
// the file as it was.
TEST_F(file_writing, an_append_is_one_write_and_a_full_disk_cuts_it_back) {
  struct append_case {
    const char* what;
    std::string before;
    std::size_t room;  // bytes the disk takes; all of them when large
    int error;
    std::string after;
  };
  std::string block;
  for (int line = 0; line < 10; ++line) block += std::string(100, char('a' + line)) + "\r\n";
  const std::string mark_and_tail = std::string("\x1a") + "tail bytes";
  const std::vector<append_case> cases = {
      {"room for all", "old\r\n", 100000, 0, "old\r\n" + block},
      {"full in the middle", "old\r\n", 500, 61, "old\r\n"},
      {"room over an end mark", "old\r\n" + mark_and_tail, 100000, 0, "old\r\n" + block},
  };
  for (const append_case& row : cases) {
    SCOPED_TRACE(row.what);
    host().heal();
    put("LIB.TXT", row.before);
    open_file("lib.txt", 1, file_mode::append);
    for (int line = 0; line < 10; ++line) write_line(std::string(100, char('a' + line)));
    const int writes_before = host().write_calls();
    host().limit_writes(row.room);
    EXPECT_EQ(error_of([] { close_files(); }), row.error);
    host().heal();
    if (row.error == 0) {
      EXPECT_EQ(host().write_calls() - writes_before, 1);
    }
    EXPECT_EQ(contents("LIB.TXT"), row.after);
    EXPECT_EQ(host().open_handles(), 0u);
  }
}

TEST_F(file_writing, failures_of_writes_cuts_and_closes) {
  struct write_case {
    const char* what;
    bool device;
    host_failure writes;
    host_failure truncates;
    host_failure closes;
    int error;
  };
  using f = host_failure;
  const std::vector<write_case> cases = {
      {"refused", false, f::access_denied, f::none, f::none, 75},
      {"locked", false, f::lock_violation, f::none, f::none, 70},
      {"no medium", false, f::not_ready, f::none, f::none, 71},
      {"write-protected", false, f::write_protected, f::none, f::none, 70},
      {"device failure", false, f::device_failure, f::none, f::none, 57},
      {"cut refused", false, f::none, f::access_denied, f::none, 75},
      {"close fails", false, f::none, f::none, f::device_failure, 57},
      {"device refuses", true, f::access_denied, f::none, f::none, 57},
      {"device full", true, f::disk_full, f::none, f::none, 57},
      {"device not ready", true, f::not_ready, f::none, f::none, 24},
      {"device write fault", true, f::write_fault, f::none, f::none, 25},
      {"device out of paper", true, f::out_of_paper, f::none, f::none, 27},
  };
  for (const write_case& row : cases) {
    SCOPED_TRACE(row.what);
    host().heal();
    host().pretend_devices(row.device);
    open_file("out.txt", 1, file_mode::output);
    host().fail_writes(row.writes);
    host().fail_truncates(row.truncates);
    host().fail_closes(row.closes);
    EXPECT_EQ(error_of([] {
                write_line("x");
                close_files();
              }),
              row.error);
    EXPECT_EQ(open_file_count(), 0);
    EXPECT_EQ(host().open_handles(), 0u);
  }
}

// A device gets each byte as it comes, never an end-of-file mark, and no
// search for an append position.
TEST_F(file_writing, a_device_gets_every_byte_at_once) {
  put("DEV", "0123456789");
  host().pretend_devices(true);
  open_file("dev", 1, file_mode::append);
  select_file_output(1);
  write_file_text("a\x1a"
                  "b");
  EXPECT_EQ(contents("DEV"), "ab23456789");
  end_file_line();
  EXPECT_EQ(contents("DEV"), "ab\r\n456789");
  EXPECT_EQ(error_of([] { select_file_input(1); }), 62) << "append on a device is output";
  close_files();
  EXPECT_EQ(contents("DEV"), "ab\r\n456789");
}

}  // namespace
}  // namespace tarvik
