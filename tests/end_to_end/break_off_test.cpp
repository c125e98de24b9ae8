// An include of a pipe that never ends its data: Ctrl-C at the terminal
// breaks it off, as it would a line. (A device that never stops giving
// bytes meets a file's limits instead: faults_test.cpp.)
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "end_to_end/harness.h"
#include "fakes/process_probes.h"

namespace tarvik {
namespace {

using namespace testing;

bool shows_anywhere(const emulator& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows(); ++row) {
    if (screen.row_text(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// Starts the include of LIB.TVK, lets it hang, breaks it off with Ctrl-C.
void expect_break_off(const temp_folder& folder) {
  terminal_session session{TARVGEN_PATH, folder.path()};
  ASSERT_TRUE(session.wait_for_text(4, "File name?"));
  session.enter("OUT.BAS");
  ASSERT_TRUE(session.wait_for_text(1, " "));
  for (const char* line : {"cls", "include", "LIB.TVK"}) {
    session.enter(line);
  }
  ASSERT_TRUE(session.wait_for_text(3, "Include which file? ? LIB.TVK"));
  // The include has opened the pipe and waits for its bytes.
  const auto pipe = folder.path() / "LIB.TVK";
  ASSERT_TRUE(session.wait_until([&](const emulator&) {
    return holds_open(session.process_id(), pipe);
  })) << "the include did not open the pipe";
  session.press_character('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(session.wait_until([](const emulator& s) {
    return shows_anywhere(s, "Hit any key");
  })) << session.output();
  EXPECT_EQ(session.screen().row_text(4).substr(0, 7), "*Break*");
  const auto end = session.type_until_exit("k");
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->status, 0);
  EXPECT_TRUE(same_modes(session.modes(), session.initial_modes()));
  const auto file = read_file_bytes(folder.path() / "OUT.BAS");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->substr(file->size() - 5), "cls\r\n");
}

TEST(break_off, an_include_waiting_on_a_silent_pipe) {
  temp_folder folder;
  const auto fifo = folder.path() / "LIB.TVK";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // holds it open, writes nothing
  ASSERT_GE(writer, 0);
  expect_break_off(folder);
  ::close(writer);
}

// Another program holds the output's lock: Ctrl-C breaks off the wait for
// it, as at a prompt.
TEST(break_off, the_wait_for_another_programs_lock) {
  temp_folder folder;
  terminal_session session{TARVGEN_PATH, folder.path()};
  ASSERT_TRUE(session.wait_for_text(4, "File name?"));
  session.enter("OUT.BAS");
  // The header is in the file once the working screen is blue.
  ASSERT_TRUE(session.wait_until([&](const emulator&) {
    const auto header = read_file_bytes(folder.path() / "OUT.BAS");
    return header && header->size() > 40;
  }));
  ASSERT_TRUE(session.settle());
  ASSERT_FALSE(holds_open(session.process_id(), folder.path() / "OUT.BAS"))
      << "no file is open between two commands";
  const int holder = ::open((folder.path() / "OUT.BAS").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  session.enter("cls");
  // The append has opened the file and waits for the lock.
  ASSERT_TRUE(session.wait_until([&](const emulator&) {
    return holds_open(session.process_id(), folder.path() / "OUT.BAS");
  })) << "the append did not open the file";
  session.press_character('c', VTERM_MOD_CTRL);
  ASSERT_TRUE(session.wait_until([](const emulator& s) {
    return shows_anywhere(s, "Hit any key");
  })) << session.output();
  const auto end = session.type_until_exit("k");
  ::close(holder);
  ASSERT_TRUE(end);
  EXPECT_TRUE(end->exited);
  EXPECT_EQ(end->status, 0);
  const auto file = read_file_bytes(folder.path() / "OUT.BAS");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->find("cls"), std::string::npos);
}

}  // namespace
}  // namespace tarvik
