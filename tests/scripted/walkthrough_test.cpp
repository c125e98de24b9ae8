// The README's walkthrough is run as it stands: the file it shows is the
// file the session makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
