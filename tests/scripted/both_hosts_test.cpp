// The same scripts through the Linux build and the Windows build under Wine
// give the same files: names with trailing points and blanks, and accented
// letters in either case. Each host starts in a folder of its own with the
// same files; the files afterwards are compared by name and bytes (the
// generator's header line with its number of the time of day aside). Runs
// where both builds are there: `make windows-test`.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scripted/host_drive.h"
#include "scripted/run_binary.h"

namespace {

#if defined(TARVIK_PROGRAMS_ON_WINDOWS) && defined(TARVGEN_LINUX_PATH)

using scripted::folder;
using scripted::run_binary;

struct run_step {
  bool librarian;
  std::string input;
};

struct both_case {
  const char* name;
  std::map<std::string, std::string> given;  // files there before, by host name
  std::vector<run_step> runs;
};

// Every file below the folder, by its path there, its bytes; the generator's
// second header line is blanked.
std::map<std::string, std::string> files_in(const folder& where) {
  std::map<std::string, std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(where.path())) {
    const std::string name = entry.path().lexically_relative(where.path()).string();
    if (entry.is_directory()) {
      found[name + "/"] = "";
      continue;
    }
    if (name == "tvk.txt") continue;  // written for each host's drive
    std::string bytes = where.read(name);
    const std::size_t number = bytes.find("\r\n'I.D.#");
    if (number != std::string::npos) {
      const std::size_t end = bytes.find("\r\n", number + 2);
      bytes.replace(number + 2, end - number - 2, "<number>");
    }
    found[name] = bytes;
  }
  return found;
}

std::string listing(const std::map<std::string, std::string>& files) {
  std::string text;
  for (const auto& [name, bytes] : files) text += "[" + name + "] " + bytes + "\n";
  return text;
}

// The line under "Files:", which both hosts show alike (the folder above
// it is the host's own).
std::string files_line(const std::string& output) {
  const std::size_t at = output.find("Files:\n");
  if (at == std::string::npos) return "(none)";
  const std::size_t end = output.find('\n', at + 7);
  return output.substr(at + 7, end - at - 7);
}

struct outcome {
  std::map<std::string, std::string> files;
  std::vector<int> statuses;
  std::vector<std::string> files_lines;
};

outcome run_case(const both_case& row, const char* generator, const char* librarian,
                 bool on_windows) {
  folder here;
  for (const auto& [name, bytes] : row.given) {
    if (name.back() == '/') {
      std::filesystem::create_directories(here.path() / std::filesystem::u8path(name));
    } else {
      here.write(name, name == "tvk.txt" && on_windows ? "Z:" + bytes.substr(2) : bytes);
    }
  }
  outcome result;
  for (const run_step& step : row.runs) {
    const auto run = run_binary(step.librarian ? librarian : generator, here, step.input);
    result.statuses.push_back(run.status);
    if (step.librarian) result.files_lines.push_back(files_line(run.output));
  }
  result.files = files_in(here);
  return result;
}

const std::string ten_lines = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n";

TEST(both_hosts, the_same_scripts_make_the_same_files) {
  const both_case cases[] = {
      {"a trailing point, twice",
       {},
       {{false, "out.\ncls\nsystem\n"}, {false, "out.\nbeep\nsystem\n"}}},
      {"an output named like a library with a point and with a blank",
       {{"LIB", "old\r\n"}},
       {{false, "lib.\ncls\nsystem\n"}, {false, "\"lib \"\nbeep\nsystem\n"}}},
      {"include with a trailing point and blank",
       {{"LIB", ten_lines}},
       {{false, "OUT.BAS\ninclude\nlib.\ninclude\n\"lib  . \"\nsystem\n"}}},
      {"a folder with a trailing point", {{"SUB/", ""}}, {{false, "sub.\\x.\ncls\nsystem\n"}}},
      {"accented letters in either case",
       {{"été.tvk", ten_lines}, {"été/", ""}, {"tvk.txt", "C:\\ÉTÉ\\*.*\r\n"}},
       {{false, "ÉTÉ\\new.bas\ninclude\nÉTÉ.TVK\nsystem\n"},
        {false, "ÉTÉ\\Ünï.bas\ncls\nsystem\n"},
        {false, "été\\üNï.bas\nbeep\nsystem\n"},
        {true, "2\n"}}},
      {"a library recorded under a name with a point and a blank",
       {{"tvk.txt", "C:*.TVK\r\n"}},
       {{true, "1\n\"mylib.tvk. \"\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n2\n"}}},
  };
  for (const both_case& row : cases) {
    SCOPED_TRACE(row.name);
    const outcome on_linux = run_case(row, TARVGEN_LINUX_PATH, TARVSHELF_LINUX_PATH, false);
    const outcome on_windows = run_case(row, TARVGEN_PATH, TARVSHELF_PATH, true);
    EXPECT_EQ(listing(on_windows.files), listing(on_linux.files));
    EXPECT_EQ(on_windows.statuses, on_linux.statuses);
    EXPECT_EQ(on_windows.files_lines, on_linux.files_lines);
  }
}

#else

TEST(both_hosts, the_same_scripts_make_the_same_files) {
  GTEST_SKIP() << "compares the Linux build with the Windows build: make windows-test";
}

#endif

}  // namespace
