// The three ends of a program: what they show, what they close, their status.
#include <gtest/gtest.h>

#include <csignal>

#include "fakes/open_files.h"
#include "fakes/program_runner.h"
#include "support/console/console.h"
#include "support/input/read_input.h"
#include "support/errors/run_time_error.h"
#include "support/files/text_files.h"

namespace tarvik {
namespace {

using testing::open_file_count;
using testing::padded;
using testing::program_result;
using testing::row_text;
using testing::run_program_in;
using testing::scripted_keyboard;
using testing::temp_folder;

TEST(error_messages, known_numbers_and_the_rest) {
  EXPECT_EQ(error_message(53), "File not found");
  EXPECT_EQ(error_message(75), "Path/File access error");
  EXPECT_EQ(error_message(62), "Input past end of file");
  EXPECT_EQ(error_message(1), "Unprintable error");
  EXPECT_EQ(error_message(255), "Unprintable error");
}

TEST(error_address, is_four_and_four_hexadecimal_digits_and_stable) {
  const auto here = std::source_location::current();
  const std::string address = error_address(here);
  ASSERT_EQ(address.size(), 9u);
  EXPECT_EQ(address[4], ':');
  for (int i : {0, 1, 2, 3, 5, 6, 7, 8})
    EXPECT_TRUE(std::isxdigit(address[i]) && !std::islower(address[i]));
  EXPECT_EQ(address, error_address(here));
  EXPECT_NE(address, error_address(std::source_location::current()));
}

void write_then_fail() {
  write_text("busy");
  open_file("KEPT.TXT", 1, file_mode::output);
  select_file_output(1);
  write_file_text("kept line");
  end_file_line();
  // The buffer is not written out yet; the end must write it.
  raise_error(run_time_error::file_not_found);
}

TEST(run_program, error_report_in_plain_output_with_status_255_and_files_closed) {
  temp_folder folder;
  auto keys = scripted_keyboard::with_lines({});
  program_result result = run_program_in(folder, keys, write_then_fail, "tarvshelf");
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(folder.read("KEPT.TXT"), "kept line\r\n");
  ASSERT_EQ(result.plain.rfind("busy\nFile not found in module tarvshelf at address ", 0), 0u)
      << result.plain;
  EXPECT_EQ(result.plain.size(),
            std::string("busy\nFile not found in module tarvshelf at address XXXX:XXXX\n").size());
  EXPECT_EQ(open_file_count(), 0);
  EXPECT_EQ(result.handles_left, 0u);
}

void fail_at_line_start() {
  print_text("first", line_end::yes);
  raise_error(run_time_error::file_not_found);
}

TEST(run_program, report_on_a_console_waits_for_a_key_after_the_pause) {
  temp_folder folder;
  scripted_keyboard keys;
  keys.type("x").pause().type("y");  // x is typed ahead and dropped; y ends the wait
  program_result result =
      run_program_in(folder, keys, fail_at_line_start, "tarvshelf", {.consoles = true});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(row_text(result.screen, 1), padded("first"));
  EXPECT_EQ(row_text(result.screen, 2), padded(""));
  EXPECT_EQ(row_text(result.screen, 3).substr(0, 46),
            "File not found in module tarvshelf at address ");
  EXPECT_EQ(row_text(result.screen, 4), padded(""));
  EXPECT_EQ(row_text(result.screen, 5), padded("Hit any key to return to system"));
  EXPECT_EQ(result.screen.cursor_row, 6);
  EXPECT_GE(result.paused_milliseconds, 100);
  EXPECT_EQ(keys.keys_read, 1);
}

void type_then_break() { read_text("", question_mark::added); }

TEST(run_program, break_end_shows_break_behind_the_typed_text_and_exits_0) {
  temp_folder folder;
  scripted_keyboard keys;
  keys.type("abc").press(key::character(3)).pause().type("k");
  program_result result =
      run_program_in(folder, keys, type_then_break, "tarvgen", {.consoles = true});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(row_text(result.screen, 1), padded("? abc*Break*"));
  EXPECT_EQ(row_text(result.screen, 2), padded("Hit any key to return to system"));
}

TEST(run_program, break_end_without_console_adds_no_line_end) {
  temp_folder folder;
  scripted_keyboard keys;
  keys.type("ab").press(key::character(3));
  program_result result = run_program_in(folder, keys, type_then_break);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.plain, "? ab*Break*");
}

void normal_end() {
  print_text("bye", line_end::no);
  end_program();
}

TEST(run_program, normal_end_adds_nothing) {
  temp_folder folder;
  scripted_keyboard keys;
  program_result result = run_program_in(folder, keys, normal_end, "tarvgen", {.consoles = true});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.plain, "bye");
  EXPECT_EQ(row_text(result.screen, 2), padded(""));
}

void wait_for_a_line() { read_text("File name?"); }

TEST(run_program, end_of_redirected_input_is_error_62) {
  temp_folder folder;
  auto keys = scripted_keyboard::with_lines({});
  program_result result = run_program_in(folder, keys, wait_for_a_line);
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(
      result.plain.rfind("File name?\nInput past end of file in module tarvgen at address ", 0), 0u)
      << result.plain;
}

TEST(run_program, signal_while_waiting_ends_with_128_plus_the_signal) {
  temp_folder folder;
  auto keys = scripted_keyboard::with_lines({});
  keys.end_lines_with_signal(SIGTERM);
  program_result result = run_program_in(folder, keys, wait_for_a_line);
  EXPECT_EQ(result.status, 128 + SIGTERM);
  EXPECT_EQ(result.plain, "File name?");
}

void fail_with_a_buffered_line() {
  open_file("KEPT.TXT", 1, file_mode::output);
  select_file_output(1);
  write_file_text("a line that finds the disk full");
  end_file_line();
  raise_error(run_time_error::file_not_found);
}

void end_with_sigterm() { signal_end(SIGTERM); }

// An error end with a plain standard output also tells the standard error,
// once, naming the error that ended the run; no other end does, and neither
// does a run on the console.
TEST(run_program, an_error_end_without_console_writes_one_line_to_the_standard_error) {
  struct end_case {
    const char* name;
    void (*body)();
    testing::run_options options;
    std::vector<std::string> error_lines;
    const char* report = "";  // the plain output holds it
  };
  // clang-format off
  const end_case cases[] = {
      {"error end", write_then_fail, {}, {"tarvshelf: File not found (error 53)"}},
      {"error end, then the disk is full as the files close", fail_with_a_buffered_line,
       {.write_room = 4}, {"tarvshelf: File not found (error 53)"}, "Disk full in module tarvshelf"},
      {"error end on the console", fail_at_line_start, {.consoles = true}, {}},
      {"normal end", normal_end, {}, {}},
      {"break end", type_then_break, {}, {}},
      {"signal end", end_with_sigterm, {}, {}},
  };
  // clang-format on
  for (const end_case& row : cases) {
    SCOPED_TRACE(row.name);
    temp_folder folder;
    scripted_keyboard keys;
    keys.type("ab").press(key::character(3)).pause().type("k");
    program_result result = run_program_in(folder, keys, row.body, "tarvshelf", row.options);
    EXPECT_EQ(result.error_lines, row.error_lines);
    EXPECT_NE(result.plain.find(row.report), std::string::npos) << result.plain;
  }
}

}  // namespace
}  // namespace tarvik
