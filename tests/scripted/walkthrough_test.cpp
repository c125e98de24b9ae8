// The README's walkthrough is run as it stands: the file it shows is the
// file the session makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "scripted/host_drive.h"
#include "scripted/run_binary.h"

namespace {

std::string read_source(const std::string& relative) {
  std::ifstream in(std::string(TARVIK_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The code block after the line that introduces the produced file.
std::string shown_file(const std::string& readme) {
  const std::size_t intro = readme.find("The file it produces");
  const std::size_t open = readme.find("```\n", intro);
  const std::size_t close = readme.find("```", open + 4);
  if (intro == std::string::npos || open == std::string::npos || close == std::string::npos)
    return {};
  return readme.substr(open + 4, close - open - 4);
}

std::string with_crlf(const std::string& lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

TEST(walkthrough, produces_the_file_the_readme_shows) {
  const std::string expected = shown_file(read_source("README.md"));
  ASSERT_FALSE(expected.empty());
  scripted::folder here;
  here.write("HELLO.TVK", read_source("examples/HELLO.TVK"));
  auto result = scripted::run_binary(TARVGEN_PATH, here, read_source("examples/walkthrough.txt"));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output.find("Redo from start"), std::string::npos);
  EXPECT_EQ(scripted::after_header(here.read("HELLO.BAS")), with_crlf(expected));
}

// Started in a folder whose name has characters with no CP437 code, the
// walkthrough lands there, and the librarian finds the library there; on
// Windows "Directory:" shows those characters as "?".
TEST(walkthrough, lands_in_a_start_folder_beyond_cp437) {
  const std::string expected = shown_file(read_source("README.md"));
  struct start_folder {
    std::string name;   // UTF-8, as the host stores it
    std::string shown;  // under "Directory:" on Windows, UTF-8 as the output is
  };
  const start_folder folders[] = {
      {"\u0141ukasz", "?ukasz"},
      {"\u4E2D\u6587", "??"},
      {"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC", "????????"},
      // Greek letters that CP437 has are shown as themselves.
      {"Ann/\u03A3\u03C6\u03B1\u03BB\u03BC\u03B1/\u0141ukasz",
       "Ann\\\u03A3\u03C6\u03B1??\u03B1\\?ukasz"},
  };
  for (const start_folder& start : folders) {
    SCOPED_TRACE(start.name);
    scripted::folder here;
    std::filesystem::create_directories(here.path() / std::filesystem::u8path(start.name));
    here.write(start.name + "/HELLO.TVK", read_source("examples/HELLO.TVK"));
    here.write(start.name + "/tvk.txt", scripted::on_host("C:*.TVK\r\n"));
    auto result = scripted::run_binary(TARVGEN_PATH, here, read_source("examples/walkthrough.txt"),
                                       {.start_in = start.name});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(scripted::after_header(here.read(start.name + "/HELLO.BAS")), with_crlf(expected));
    result = scripted::run_binary(TARVSHELF_PATH, here, "2\n", {.start_in = start.name});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("\nFiles:\nHELLO.TVK\n"), std::string::npos) << result.output;
#ifdef TARVIK_PROGRAMS_ON_WINDOWS
    EXPECT_NE(result.output.find("\\" + start.shown + "\nFiles:"), std::string::npos)
        << result.output;
#endif
  }
}

}  // namespace
