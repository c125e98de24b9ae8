// Two programs writing one file at the same time: every line reaches the
// file whole and in its program's order, the lines of one command stay
// together, and two programs started on one new name both go on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "scripted/host_drive.h"
#include "scripted/run_binary.h"

namespace {

using scripted::after_header;
using scripted::child_process;
using scripted::folder;
using scripted::on_host;
using scripted::wait_for_output;

// Under Wine every file call is a round trip to its server: fewer rounds
// keep the suite quick, and the two writers still overlap for most of them.
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
constexpr int fewer_under_wine = 10;
#else
constexpr int fewer_under_wine = 1;
#endif

// The lock the writers have: flock; the fcntl lock that stands in where a
// file system refuses flock; or none at all, where each append's one write
// must keep the lines whole by itself. The last two are refused by a shim
// loaded into the programs, and run fewer rounds.
struct lock_case {
  const char* what;
  scripted::run_limits limits;
  int fewer;
};

std::vector<lock_case> lock_cases() {
  std::vector<lock_case> cases{{"flock", {}, 1}};
#ifndef TARVIK_PROGRAMS_ON_WINDOWS
  cases.push_back({"flock refused", {.preload = TARVIK_REFUSED_LOCKS}, 4});
  cases.push_back(
      {"no locks at all",
       {.preload = TARVIK_REFUSED_LOCKS, .preload_setting = "TARVIK_SHIM_NO_RECORD_LOCKS=1"},
       4});
#endif
  return cases;
}

std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  if (start < bytes.size()) lines.push_back("(unended) " + bytes.substr(start));
  return lines;
}

std::string numbered(const char* format, int number) {
  char text[64];
  std::snprintf(text, sizeof text, format, number);
  return text;
}

// Feeds both programs at once and waits for both ends.
void run_together(child_process& first, const std::string& first_input, child_process& second,
                  const std::string& second_input) {
  std::thread feeder([&] {
    first.send(first_input);
    first.close_input();
  });
  second.send(second_input);
  second.close_input();
  feeder.join();
  EXPECT_EQ(first.wait(60000), 0);
  EXPECT_EQ(second.wait(60000), 0);
}

// Each writer's lines, taken out of the file in the order they stand: they
// must be exactly what it wrote, and nothing else may be there.
void expect_both_whole_and_in_order(const std::vector<std::string>& lines,
                                    const std::string& first_mark,
                                    const std::vector<std::string>& first,
                                    const std::string& second_mark,
                                    const std::vector<std::string>& second) {
  std::vector<std::string> of_first;
  std::vector<std::string> of_second;
  std::size_t strange = 0;
  for (const std::string& line : lines) {
    if (line.rfind(first_mark, 0) == 0) {
      of_first.push_back(line);
    } else if (line.rfind(second_mark, 0) == 0) {
      of_second.push_back(line);
    } else if (strange++ < 5) {
      ADD_FAILURE() << "a torn or foreign line: " << line.substr(0, 80);
    }
  }
  EXPECT_EQ(strange, 0u);
  EXPECT_TRUE(of_first == first) << of_first.size() << " of " << first.size() << " lines";
  EXPECT_TRUE(of_second == second) << of_second.size() << " of " << second.size() << " lines";
}

TEST(two_writers, two_librarians_record_into_one_library_file) {
  for (const lock_case& locks : lock_cases()) {
    SCOPED_TRACE(locks.what);
    const int libraries = 10000 / fewer_under_wine / locks.fewer;
    folder here;
    here.write("tvk.txt", on_host("C:\\*.TVK\r\n"));
    std::string scripts[2];
    std::vector<std::string> expected[2];
    for (int writer = 0; writer < 2; ++writer) {
      for (int library = 0; library < libraries; ++library) {
        scripts[writer] += "1\nSHELF.TVK\n";
        for (int line = 0; line < 10; ++line) {
          std::string text =
              numbered(writer == 0 ? "first %05d-" : "second %05d-", library) + char('0' + line);
          scripts[writer] += text + "\n";
          expected[writer].push_back(text);
        }
      }
      scripts[writer] += "2\n";
    }
    child_process first(TARVSHELF_PATH, here, locks.limits);
    child_process second(TARVSHELF_PATH, here, locks.limits);
    run_together(first, scripts[0], second, scripts[1]);
    const std::vector<std::string> lines = lines_of(here.read("SHELF.TVK"));
    EXPECT_EQ(lines.size(), 20u * static_cast<std::size_t>(libraries));
    expect_both_whole_and_in_order(lines, "first ", expected[0], "second ", expected[1]);
  }
}

TEST(two_writers, two_generators_append_to_one_file_after_both_have_started) {
  for (const lock_case& locks : lock_cases()) {
    SCOPED_TRACE(locks.what);
    const int commands = 50000 / fewer_under_wine / locks.fewer;
    folder here;
    child_process first(TARVGEN_PATH, here, locks.limits);
    child_process second(TARVGEN_PATH, here, locks.limits);
    first.send("OUT.BAS\n");
    ASSERT_TRUE(wait_for_output(first, "Done\n"));
    // The second start empties the file again: what counts is written after it.
    second.send("OUT.BAS\n");
    ASSERT_TRUE(wait_for_output(second, "Done\n"));
    std::string scripts[2];
    std::vector<std::string> expected[2];
    for (int writer = 0; writer < 2; ++writer) {
      for (int i = 0; i < commands; ++i) {
        const std::string reply = numbered(writer == 0 ? "first %05d" : "second %05d", i);
        scripts[writer] += "prnt\n" + reply + "\n";
        expected[writer].push_back("print \"" + reply + "\"");
      }
      scripts[writer] += "system\n";
    }
    run_together(first, scripts[0], second, scripts[1]);
    const std::vector<std::string> lines = lines_of(after_header(here.read("OUT.BAS")));
    EXPECT_EQ(lines.size(), 2u * static_cast<std::size_t>(commands));
    expect_both_whole_and_in_order(lines, "print \"first ", expected[0], "print \"second ",
                                   expected[1]);
  }
}

// An include of long items needs several writes of the buffer; the other
// program's lines must not land between them.
TEST(two_writers, the_lines_of_an_include_stay_together_beside_another_writer) {
  for (const lock_case& locks : lock_cases()) {
    SCOPED_TRACE(locks.what);
    const int includes = 1000 / fewer_under_wine;
    const int short_lines = 20000 / fewer_under_wine / locks.fewer;
    folder here;
    std::string library;
    std::vector<std::string> block;
    for (int item = 0; item < 10; ++item) {
      block.push_back("item" + std::to_string(item) + std::string(300, char('a' + item)));
      library += block.back() + "\r\n";
    }
    here.write("LONG.TVK", library);
    child_process first(TARVGEN_PATH, here, locks.limits);
    child_process second(TARVGEN_PATH, here, locks.limits);
    first.send("OUT.BAS\n");
    ASSERT_TRUE(wait_for_output(first, "Done\n"));
    // The second start empties the file again: both have started before any
    // include, else a slow start (Wine on a busy machine) may come after them
    // all and leave no block to look at.
    second.send("OUT.BAS\n");
    ASSERT_TRUE(wait_for_output(second, "Done\n"));
    std::string including = "";
    for (int i = 0; i < includes; ++i) including += "include\nlong.tvk\n";
    std::string plain = "";
    for (int i = 0; i < short_lines; ++i) plain += "cls\n";
    run_together(first, including + "system\n", second, plain + "system\n");
    // Only whole blocks and whole "cls" lines follow the second's header.
    const std::vector<std::string> lines = lines_of(after_header(here.read("OUT.BAS")));
    std::size_t cls_lines = 0;
    std::size_t blocks = 0;
    for (std::size_t i = 0; i < lines.size();) {
      if (lines[i] == "cls") {
        ++cls_lines;
        ++i;
        continue;
      }
      ASSERT_LE(i + block.size(), lines.size()) << "a block cut off at line " << i;
      for (std::size_t k = 0; k < block.size(); ++k) {
        ASSERT_EQ(lines[i + k], block[k]) << "line " << i + k << " of block " << blocks;
      }
      i += block.size();
      ++blocks;
    }
    EXPECT_EQ(cls_lines, static_cast<std::size_t>(short_lines));
    EXPECT_GT(blocks, 0u);
    EXPECT_EQ(blocks, static_cast<std::size_t>(includes));
  }
}

TEST(two_writers, two_programs_started_together_on_one_new_name_both_go_on) {
  struct pair_case {
    const char* what;
    const char* program;
    std::string input;
    const char* file;
    std::size_t lines_after;  // in the file when both have ended
  };
  std::string recording = "1\nNEW.TVK\n";
  for (int i = 0; i < 10; ++i) recording += "entry\n";
  const pair_case cases[] = {
      {"generators creating their output", TARVGEN_PATH, "NEW.BAS\ncls\nsystem\n", "NEW.BAS", 3},
      {"librarians creating a library", TARVSHELF_PATH, recording + "2\n", "NEW.TVK", 20},
  };
  for (const pair_case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int pair = 0; pair < 50 / fewer_under_wine; ++pair) {
      folder here;
      here.write("tvk.txt", on_host("C:\\*.TVK\r\n"));
      child_process first(c.program, here);
      child_process second(c.program, here);
      first.send(c.input);
      second.send(c.input);
      first.close_input();
      second.close_input();
      const int first_status = first.wait();
      const int second_status = second.wait();
      ASSERT_EQ(first_status, 0) << "pair " << pair << ":\n" << first.output();
      ASSERT_EQ(second_status, 0) << "pair " << pair << ":\n" << second.output();
      // The generators' second header may have emptied the first one's line.
      const std::size_t lines = lines_of(here.read(c.file)).size();
      if (c.program == std::string(TARVSHELF_PATH)) {
        ASSERT_EQ(lines, c.lines_after);
      } else {
        ASSERT_GE(lines, c.lines_after);
      }
    }
  }
}

// The generator started again and again on the file that a librarian keeps
// recording into: each start keeps the file as OUT.BAK and empties it. Every
// line the librarian recorded is then in one of the BAKs or in the output at
// the end, exactly once: none appended between the copy and the cut is lost.
TEST(two_writers, restarts_beside_a_librarian_lose_no_line) {
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
  const int restarts = 5;
#else
  const int restarts = 20;
#endif
  folder here;
  here.write("tvk.txt", on_host("C:\\*.TVK\r\n"));
  ASSERT_EQ(scripted::run_binary(TARVGEN_PATH, here, "out.bas\nsystem\n").status, 0);
  child_process librarian(TARVSHELF_PATH, here);
  std::atomic<bool> stop{false};
  std::atomic<int> libraries{0};
  // Feeds one library after another until the restarts are done; the
  // librarian records each line the moment it reads it.
  std::thread feeder([&] {
    while (!stop) {
      std::string script = "1\nOUT.BAS\n";
      for (int line = 0; line < 10; ++line)
        script += numbered("lib %06d-", libraries) + char('0' + line) + "\n";
      librarian.send(script);
      ++libraries;
    }
    librarian.send("2\n");
    librarian.close_input();
  });
  // A restart that fails ends the test with the feeder stopped, not left running.
  struct stopper {
    std::atomic<bool>& stop;
    std::thread& feeder;
    ~stopper() {
      stop = true;
      if (feeder.joinable()) feeder.join();
    }
  } stop_at_end{stop, feeder};
  std::map<std::string, int> found;
  std::size_t strange = 0;
  auto take_lines = [&](const std::string& bytes) {
    for (const std::string& line : lines_of(bytes)) {
      if (line.rfind("lib ", 0) == 0 && line.size() == std::string("lib 000000-0").size()) {
        ++found[line];
      } else if (line.rfind("'Tarvik_1 compiler version 0.72", 0) != 0 &&
                 line.rfind("'I.D.# ", 0) != 0 && strange++ < 5) {
        ADD_FAILURE() << "a torn or foreign line: " << line.substr(0, 80);
      }
    }
  };
  for (int restart = 0; restart < restarts; ++restart) {
    // Each start comes while the librarian is at work: after a line of its
    // own has reached the output since the last start.
    for (int look = 0; look < 20000 && lines_of(after_header(here.read("OUT.BAS"))).empty();
         ++look) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(lines_of(after_header(here.read("OUT.BAS"))).empty()) << "restart " << restart;
    const auto run = scripted::run_binary(TARVGEN_PATH, here, "out.bas\nsystem\n");
    ASSERT_EQ(run.status, 0) << run.output;
    take_lines(here.read("OUT.BAK"));
  }
  stop = true;
  feeder.join();
  EXPECT_EQ(librarian.wait(60000), 0) << librarian.output().substr(0, 400);
  take_lines(here.read("OUT.BAS"));
  EXPECT_EQ(strange, 0u);
  std::size_t lost = 0;
  std::size_t twice = 0;
  for (int library = 0; library < libraries; ++library) {
    for (int line = 0; line < 10; ++line) {
      auto at = found.find(numbered("lib %06d-", library) + char('0' + line));
      if (at == found.end()) {
        ++lost;
      } else if (at->second > 1) {
        ++twice;
      }
    }
  }
  EXPECT_EQ(lost, 0u) << "of " << libraries * 10 << " lines recorded over " << restarts
                      << " restarts";
  EXPECT_EQ(twice, 0u);
  EXPECT_EQ(found.size() + lost, static_cast<std::size_t>(libraries) * 10u) << "lines never sent";
}

}  // namespace
