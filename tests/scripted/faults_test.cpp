// Faults from outside: a full disk, a file made read-only, the folder taken
// away, a kill at any moment, a pipe named as a library, signals. Every line
// written before stays whole, and the end is a report or the signal's status.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "fakes/process_probes.h"
#include "scripted/run_binary.h"

namespace {

using scripted::after_header;
using scripted::child_process;
using scripted::folder;
using scripted::others_can_run;
using scripted::run_binary;
using scripted::wait_for_output;
using tarvik::testing::holds_open;
using namespace std::chrono_literals;

// The bytes after the header are whole copies of `line`, then at most a
// beginning of one more.
void expect_whole_lines(const std::string& body, const std::string& line) {
  std::size_t whole = body.size() / line.size();
  for (std::size_t i = 0; i < whole; ++i) {
    ASSERT_EQ(body.substr(i * line.size(), line.size()), line) << "line " << i;
  }
  const std::string rest = body.substr(whole * line.size());
  EXPECT_EQ(rest, line.substr(0, rest.size()));
}

// After a kill, whole appends of `unit`, then at most a beginning of one:
// the write that the kill came into, which Linux stops only where it stops
// a write on a fatal signal, between two pages of the file (a file offset
// that 4,096, which divides every page size, divides too). A cut anywhere
// else would be the program's own.
void expect_whole_appends_after_a_kill(const std::string& file, const std::string& unit) {
  const std::string body = after_header(file);
  if (body.size() % unit.size() != 0) {
    EXPECT_EQ(file.size() % 4096, 0u)
        << "an append cut after " << body.size() % unit.size() << " of its " << unit.size()
        << " bytes, not at a page of the file";
  }
  expect_whole_lines(body, unit);
}

TEST(faults, a_full_disk_gives_disk_full_and_keeps_every_earlier_line) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP() << "a file-size limit (RLIMIT_FSIZE) is POSIX only; Windows has no per-process one";
#endif
  folder here;
  std::string script = "OUT.BAS\n";
  for (int i = 0; i < 200; ++i) script += "cls\n";
  script += "system\n";
  auto result = run_binary(TARVGEN_PATH, here, script, {.file_size_limit = 300});
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("\nDisk full in module tarvgen at address "), std::string::npos)
      << result.output.substr(result.output.size() > 300 ? result.output.size() - 300 : 0);
  // The append that did not fit is cut back: whole lines only.
  const std::string file = here.read("OUT.BAS");
  EXPECT_GT(file.size(), 300u - 2 * std::string("cls\r\n").size());
  ASSERT_EQ(file.rfind("'Tarvik_1 compiler version 0.72\r\n'I.D.# ", 0), 0u);
  EXPECT_EQ(after_header(file).size() % std::string("cls\r\n").size(), 0u);
  expect_whole_lines(after_header(file), "cls\r\n");
}

// The disk fills in the middle of an include's ten lines: none of them stay.
TEST(faults, a_full_disk_during_an_include_leaves_none_of_its_lines) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP() << "a file-size limit (RLIMIT_FSIZE) is POSIX only; Windows has no per-process one";
#endif
  folder here;
  std::string library;
  for (int item = 0; item < 10; ++item)
    library += "item" + std::string(100, char('a' + item)) + "\r\n";
  here.write("LIB.TVK", library);
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\ninclude\nLIB.TVK\nsystem\n",
                           {.file_size_limit = 600});
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("\nDisk full in module tarvgen at address "), std::string::npos)
      << result.output;
  EXPECT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n");
}

// The header is whole or absent: a write that the disk cuts short is cut
// back, and the old contents are in the BAK.
TEST(faults, a_full_disk_while_the_header_is_written) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP() << "a file-size limit (RLIMIT_FSIZE) is POSIX only; Windows has no per-process one";
#endif
  folder here;
  here.write("OUT.BAS", "work\r\n");
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\nsystem\n", {.file_size_limit = 10});
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("Formatting....\n\nDisk full in module tarvgen"), std::string::npos)
      << result.output;
  EXPECT_EQ(here.read("OUT.BAS"), "");
  EXPECT_EQ(here.read("OUT.BAK"), "work\r\n");
}

TEST(faults, an_output_file_made_read_only_gives_path_file_access_error) {
  // Root writes to read-only files anyway: the program runs as nobody then.
  if (::geteuid() == 0 && !others_can_run(TARVGEN_PATH)) {
    GTEST_SKIP() << "running as root, and nobody may not start " << TARVGEN_PATH;
  }
  folder here;
  child_process child(TARVGEN_PATH, here, {.as_nobody = true});
  child.send("OUT.BAS\ncls\n");
  ASSERT_TRUE(wait_for_output(child, "Done\ncls\n"));
  ASSERT_EQ(::chmod((here.path() / "OUT.BAS").c_str(), 0444), 0);
  child.send("do\nsystem\n");
  child.close_input();
  EXPECT_EQ(child.wait(), 255);
  EXPECT_NE(child.output().find("do\n\nPath/File access error in module tarvgen"),
            std::string::npos)
      << child.output();
  EXPECT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n");
}

TEST(faults, the_folder_removed_while_running_ends_with_a_report) {
  folder here;
  const auto inner = here.path() / "work";
  std::filesystem::create_directory(inner);
  child_process child(TARVGEN_PATH, here, {});
  child.send("work\\OUT.BAS\ncls\n");
  ASSERT_TRUE(wait_for_output(child, "Done\ncls\n"));
  const std::string kept = here.read("work/OUT.BAS");
  std::filesystem::remove_all(inner);
  child.send("do\nsystem\n");
  child.close_input();
  EXPECT_EQ(child.wait(), 255);
  EXPECT_NE(child.output().find("do\n\nPath not found in module tarvgen at address "),
            std::string::npos)
      << child.output();
  EXPECT_EQ(after_header(kept), "cls\r\n");
}

TEST(faults, a_kill_at_any_moment_leaves_only_whole_lines) {
  std::mt19937 random(20261222);
  std::string script = "OUT.BAS\n";
  for (int i = 0; i < 20000; ++i) script += "prnt\nHello world\n";
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    folder here;
    child_process child(TARVGEN_PATH, here, {});
    std::thread feeder([&] { child.send(script); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 150));
    child.signal(SIGKILL);
    feeder.join();
    EXPECT_EQ(child.wait(), 128 + SIGKILL);
    expect_whole_appends_after_a_kill(here.read("OUT.BAS"), "print \"Hello world\"\r\n");
  }
}

// An include's ten lines are one write: a kill leaves no part of them but
// where the system itself cuts a write.
TEST(faults, a_kill_during_includes_leaves_only_whole_blocks) {
  std::mt19937 random(20261225);
  std::string block;
  for (int item = 0; item < 10; ++item)
    block += "item" + std::to_string(item) + std::string(300, char('a' + item)) + "\r\n";
  std::string script = "OUT.BAS\n";
  for (int i = 0; i < 5000; ++i) script += "include\nLIB.TVK\n";
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    folder here;
    here.write("LIB.TVK", block);
    child_process child(TARVGEN_PATH, here, {});
    std::thread feeder([&] { child.send(script); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30 + random() % 150));
    child.signal(SIGKILL);
    feeder.join();
    EXPECT_EQ(child.wait(), 128 + SIGKILL);
    expect_whole_appends_after_a_kill(here.read("OUT.BAS"), block);
  }
}

// An append over an end mark that another tool left holds no lock while the
// colour command asks its second question: another writer goes on.
TEST(faults, no_lock_is_held_while_the_colour_command_asks) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP() << "flock is POSIX only; the Windows lock has tests of its own";
#endif
  folder here;
  child_process child(TARVGEN_PATH, here, {});
  child.send("OUT.BAS\n");
  ASSERT_TRUE(wait_for_output(child, "Done\n"));
  {
    const int other = ::open((here.path() / "OUT.BAS").c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(::write(other, "\x1a", 1), 1);
    ::close(other);
  }
  child.send("colour\n14\n");
  // The file is open before the question shows.
  ASSERT_TRUE(wait_for_output(child, "Back ground colour (enter for none)?"));
  const int other = ::open((here.path() / "OUT.BAS").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(other, 0);
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0) << "the lock is held across the question";
  ::close(other);
  child.send("1\nsystem\n");
  child.close_input();
  EXPECT_EQ(child.wait(5000), 0);
  EXPECT_EQ(after_header(here.read("OUT.BAS")), "Color  14 , 1 \r\n");
}

// A mark that another tool puts in after an append, at the end or over the
// last byte, is found by the next append and written over; also on a kernel
// without statx(), where the program looks at the file with fstat().
TEST(faults, a_mark_put_in_between_two_appends_is_written_over) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP() << "statx is Linux only; the Windows host's look at a file has tests of its own";
#else
  struct mark_case {
    const char* what;
    bool over_the_last_byte;
    scripted::run_limits limits;
    const char* after;
  };
  const mark_case cases[] = {
      {"a mark appended", false, {}, "cls\r\ncls\r\n"},
      {"the last byte made a mark", true, {}, "cls\rcls\r\n"},
      {"a mark appended, no statx", false, {.preload = TARVIK_REFUSED_STATX}, "cls\r\ncls\r\n"},
      {"the last byte made a mark, no statx",
       true,
       {.preload = TARVIK_REFUSED_STATX},
       "cls\rcls\r\n"},
  };
  for (const mark_case& c : cases) {
    SCOPED_TRACE(c.what);
    folder here;
    child_process child(TARVGEN_PATH, here, c.limits);
    child.send("OUT.BAS\ncls\n");
    for (int i = 0; i < 500 && after_header(here.read("OUT.BAS")) != "cls\r\n"; ++i) {
      std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n");
    // Past the clock's tick, as a change within it may bear the append's
    // own change time.
    std::this_thread::sleep_for(20ms);
    {
      const int other = ::open((here.path() / "OUT.BAS").c_str(),
                               O_WRONLY | (c.over_the_last_byte ? 0 : O_APPEND));
      ASSERT_GE(other, 0);
      if (c.over_the_last_byte) {
        ASSERT_GT(::lseek(other, -1, SEEK_END), 0);
      }
      ASSERT_EQ(::write(other, "\x1a", 1), 1);
      ::close(other);
    }
    child.send("cls\nsystem\n");
    child.close_input();
    EXPECT_EQ(child.wait(5000), 0);
    EXPECT_EQ(after_header(here.read("OUT.BAS")), c.after);
  }
#endif
}

// Whether `condition` holds within ten seconds, looking every 10 ms.
template <typename Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// /proc tells whether a process is stopped.
bool is_stopped(pid_t pid) {
  for (int i = 0; i < 200; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t after_name = text.rfind(')');
    if (after_name != std::string::npos && after_name + 2 < text.size() &&
        text[after_name + 2] == 'T')
      return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// A stop from outside acts while the program waits for another program's
// lock, or for a reader of its output, as it does at a prompt.
TEST(faults, a_stop_acts_during_the_waits_for_a_lock_and_for_a_reader) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP() << "SIGTSTP and flock are POSIX only";
#endif
  {
    SCOPED_TRACE("a lock");
    folder here;
    child_process child(TARVGEN_PATH, here, {.own_process_group = true});
    child.send("OUT.BAS\n");
    ASSERT_TRUE(wait_for_output(child, "Done\n"));
    const int holder = ::open((here.path() / "OUT.BAS").c_str(), O_WRONLY | O_APPEND);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    child.send("cls\n");
    ASSERT_TRUE(eventually([&] { return holds_open(child.pid(), here.path() / "OUT.BAS"); }))
        << "the append did not open the file";
    ASSERT_EQ(child.wait(0), -1) << "the append should wait for the lock";
    child.signal(SIGTSTP);
    EXPECT_TRUE(is_stopped(child.pid()));
    child.signal(SIGCONT);
    ::close(holder);
    child.send("system\n");
    child.close_input();
    EXPECT_EQ(child.wait(5000), 0);
    EXPECT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n");
  }
  {
    SCOPED_TRACE("a reader");
    folder here;
    child_process child(TARVGEN_PATH, here, {.own_process_group = true});
    // Few bytes in, many out (the note of "data" and its prompt): once the
    // input is sent, nobody reads and the output pipe fills.
    std::string script = "OUT.BAS\n";
    for (int i = 0; i < 6000; ++i) script += "data\n\n";
    child.send(script);
    ASSERT_TRUE(eventually([&] { return child.output_pipe_full(); }))
        << "the output did not fill its pipe";
    child.signal(SIGTSTP);
    EXPECT_TRUE(is_stopped(child.pid()));
    child.signal(SIGCONT);
    child.signal(SIGTERM);
    EXPECT_EQ(child.wait(5000), 128 + SIGTERM);
  }
}

TEST(faults, a_pipe_without_a_writer_named_as_a_library_reads_as_empty) {
  folder here;
  ASSERT_EQ(::mkfifo((here.path() / "LIB.TVK").c_str(), 0666), 0);
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\ninclude\nLIB.TVK\nsystem\n");
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("\nInput past end of file in module tarvgen"), std::string::npos)
      << result.output;
  EXPECT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n");
}

// SIGINT from outside too: the keys come from a script, so it is the end of
// a signal, not the break end.
TEST(faults, a_pipe_that_keeps_the_include_waiting_ends_on_a_signal) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP()
      << "a FIFO and signals are POSIX only: under Wine the signal kills the process before it acts";
#endif
  for (int number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(number);
    folder here;
    const auto fifo = here.path() / "LIB.TVK";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // A writer that holds the pipe open and never writes.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    child_process child(TARVGEN_PATH, here, {});
    child.send("OUT.BAS\ncls\ninclude\nLIB.TVK\n");
    child.close_input();
    ASSERT_EQ(child.wait(300), -1) << "the include should still wait for the pipe";
    child.signal(number);
    EXPECT_EQ(child.wait(5000), 128 + number);
    EXPECT_NE(child.output().find("Include which file? ? LIB.TVK\n"), std::string::npos)
        << child.output();
    EXPECT_EQ(child.output().find("*Break*"), std::string::npos) << child.output();
    ::close(writer);
    EXPECT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n");
  }
}

// Another program holds the file's lock while an append waits for it (the
// append has an end mark to write over, so it takes the lock at its open);
// the signal ends the wait, and the program, as a signal does.
TEST(faults, a_signal_ends_the_wait_for_a_lock_held_by_another_program) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP() << "flock is POSIX only; the Windows lock has tests of its own";
#endif
  for (int number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    folder here;
    child_process child(TARVGEN_PATH, here, {});
    child.send("OUT.BAS\n");
    ASSERT_TRUE(wait_for_output(child, "Done\n"));
    const int holder = ::open((here.path() / "OUT.BAS").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::write(holder, "\x1a", 1), 1);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    child.send("cls\n");
    ASSERT_EQ(child.wait(300), -1) << "the append should wait for the lock";
    child.signal(number);
    EXPECT_EQ(child.wait(5000), 128 + number) << child.output();
    EXPECT_EQ(child.output().find("Path/File access error"), std::string::npos) << child.output();
    ::close(holder);
  }
}

// A device that never stops giving bytes, reached as a file, meets a file's
// limits: the line or item would pass the longest text, error 5, at once.
TEST(faults, a_device_that_never_ends_its_data_is_refused_as_a_too_long_line) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP() << "a link to /dev/zero is a Linux device; Windows reaches no such device by a name";
#endif
  struct device_case {
    const char* what;
    const char* program;
    const char* link;
    const char* input;
  };
  const device_case cases[] = {
      {"an include", TARVGEN_PATH, "LIB.TVK", "OUT.BAS\ncls\ninclude\nLIB.TVK\n"},
      {"the librarian's tvk.txt", TARVSHELF_PATH, "tvk.txt", "2\n"},
  };
  for (const device_case& c : cases) {
    SCOPED_TRACE(c.what);
    folder here;
    std::filesystem::create_symlink("/dev/zero", here.path() / c.link);
    child_process child(c.program, here, {});
    child.send(c.input);
    child.close_input();
    EXPECT_EQ(child.wait(5000), 255) << "the read should end by itself";
    EXPECT_NE(child.output().find("Illegal function call in module "), std::string::npos)
        << child.output();
    if (c.program == std::string(TARVGEN_PATH)) {
      EXPECT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n");
    }
  }
}

TEST(faults, a_closed_standard_input_reads_as_ended_input) {
  folder here;
  auto result = run_binary(TARVGEN_PATH, here, "", {.input_closed = true});
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.output.find("File name?\nInput past end of file in module tarvgen"),
            std::string::npos)
      << result.output;
}

TEST(faults, sigterm_and_sighup_at_a_prompt_end_with_128_plus_the_signal) {
  for (int number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(number);
    folder here;
    child_process child(TARVGEN_PATH, here, {});
    child.send("OUT.BAS\ncls\ncolour\n14\n");
    ASSERT_TRUE(wait_for_output(child, "Back ground colour (enter for none)?"));
    child.signal(number);
    EXPECT_EQ(child.wait(5000), 128 + number);
    // The colour line was not finished, so it is not there; the rest is.
    EXPECT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n");
  }
}

}  // namespace

// A signal ignored by whoever started the program stays ignored: the run
// goes on to its normal end with every line. Started plainly, the same
// signal ends it with 128 + the signal.
TEST(faults, a_signal_ignored_at_start_stays_ignored) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  GTEST_SKIP()
      << "nohup and trap '' are POSIX only: under Wine they act on Wine's own process and its "
         "signal handlers, not on the program; the Windows counterpart, Ctrl-C ignored from "
         "start (inherited), is kept by the system, which then calls no control handler";
#endif
  struct signal_case {
    const char* shell_prefix;
    int number;
    int status;
  };
  // clang-format off
  const signal_case cases[] = {
      {"exec nohup", SIGHUP, 0},
      {"trap '' HUP; exec", SIGHUP, 0},
      {"trap '' INT; exec", SIGINT, 0},
      {"exec", SIGHUP, 128 + SIGHUP},
      {"exec", SIGINT, 128 + SIGINT},
  };
  // clang-format on
  for (const signal_case& run : cases) {
    SCOPED_TRACE(std::string(run.shell_prefix) + ", signal " + std::to_string(run.number));
    folder here;
    child_process child(TARVGEN_PATH, here, {.shell_prefix = run.shell_prefix});
    child.send("OUT.BAS\ncls\ncolour\n14\n");
    ASSERT_TRUE(wait_for_output(child, "Back ground colour (enter for none)?"));
    child.signal(run.number);
    if (run.status == 0) {
      ASSERT_EQ(child.wait(500), -1) << "the signal ended the run";
      child.send("1\ncls\nsystem\n");
      child.close_input();
    }
    EXPECT_EQ(child.wait(5000), run.status);
    EXPECT_EQ(after_header(here.read("OUT.BAS")),
              run.status == 0 ? "cls\r\nColor  14 , 1 \r\ncls\r\n" : "cls\r\n");
  }
}
