// The generator's include: ten items of a library file, all or none.
#include <gtest/gtest.h>

#include <string>

#include "scripted/run_binary.h"

namespace {

using scripted::after_header;
using scripted::folder;
using scripted::run_binary;

// Checks the include command by writing a library file, running the generator on a script that
// includes it, and comparing what follows the output file's header. A good library adds exactly
// ten items; one that cannot supply them ends the run with status 255 and leaves the lines written
// earlier as they were. Further tests pass unusual bytes through and include the output file in
// itself. The lines built here serve as a library that comes out unchanged, since they hold no
// commas, quotes or outer blanks.
std::string ten_lines() {
  std::string lines;
  for (int i = 1; i <= 10; ++i) lines += "line " + std::to_string(i) + "\r\n";
  return lines;
}

TEST(include, copies_the_first_ten_items_of_a_library) {
  struct include_case {
    const char* name;
    std::string library;
    std::string appended;
  };
  // Items are not lines: "color 14, 1" splits at its comma into "color 14" and "1", so the ten are
  // used up at i and the line j is left out. Quotes count only when they open the item: "a, b"
  // stays one item and loses them, while print "hi" keeps its own.
  const include_case cases[] = {
      {"ten plain lines", ten_lines(), ten_lines()},
      {"blanks around items are dropped", "  a  \r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n",
       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n"},
      {"an empty line is an item", "a\r\n\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n",
       "a\r\n\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n"},
      {"a comma makes two items and pushes out the last line",
       "color 14, 1\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n",
       "color 14\r\n1\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\n"},
      {"quotes are taken off",
       "print \"hi\"\r\n\"a, b\"\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n",
       "print \"hi\"\r\na, b\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n"},
      {"lines after the tenth are left", ten_lines() + "eleven\r\n", ten_lines()},
  };
  for (const include_case& c : cases) {
    SCOPED_TRACE(c.name);
    folder here;
    here.write("LIB.TVK", c.library);
    // The library is stored as LIB.TVK and asked for as lib.tvk, so the name must be found
    // whatever its letter case.
    auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\ninclude\nlib.tvk\nsystem\n");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n" + c.appended);
    EXPECT_NE(result.output.find("include\nInclude which file? ? lib.tvk\nsystem\n"),
              std::string::npos)
        << result.output;
  }
}

TEST(include, a_library_that_cannot_give_ten_items_writes_nothing_of_it) {
  struct failing_case {
    const char* name;
    std::string library;  // empty name: no file at all
    const char* report;
  };
  // One item short of the ten an include needs, so the end of the file is met while reading the
  // last.
  std::string nine;
  for (int i = 1; i <= 9; ++i) nine += "x\r\n";
  const failing_case cases[] = {
      {"nine lines", nine, "Input past end of file"},
      {"empty file", "", "Input past end of file"},
      {"Ctrl-Z first", std::string("\x1a") + ten_lines(), "Input past end of file"},
      {"a line of 40,000 characters", std::string(40000, 'a') + "\r\n" + ten_lines(),
       "Illegal function call"},
      {"missing", "-", "File not found"},
  };
  for (const failing_case& c : cases) {
    SCOPED_TRACE(c.name);
    folder here;
    // A dash stands for no file at all. An empty string still creates an empty file, and the two
    // end differently: "File not found" for the first, "Input past end of file" for the second.
    if (c.library != "-") here.write("LIB.TVK", c.library);
    auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\ninclude\nLIB.TVK\nsystem\n");
    EXPECT_EQ(result.status, 255);
    // The cls before the include must survive and none of the library may follow it, even where
    // nine good items had been read before the failure.
    EXPECT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n");
    EXPECT_NE(result.output.find(std::string("\n") + c.report + " in module tarvgen at address "),
              std::string::npos)
        << result.output;
  }
}

TEST(include, binary_bytes_pass_through_as_items) {
  folder here;
  std::string library;
  // None of these bytes is a comma, a quote, a blank or a Ctrl-Z, so each line is one item and the
  // library must come back byte for byte.
  for (int i = 0; i < 10; ++i)
    library += std::string("\x01\xff\x7f", 3) + std::to_string(i) + "\r\n";
  here.write("LIB.TVK", library);
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ninclude\nLIB.TVK\nsystem\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(after_header(here.read("OUT.BAS")), library);
}

TEST(include, the_output_file_itself_can_be_included) {
  folder here;
  auto result = run_binary(
      TARVGEN_PATH, here,
      "OUT.BAS\ncls\ndo\nloop\nnext\nend type\ncls\ndo\nloop\ninclude\nOUT.BAS\nsystem\n");
  EXPECT_EQ(result.status, 0) << result.output;
  const std::string file = here.read("OUT.BAS");
  // What after_header leaves out is the header, taken from the file itself because its
  // identification number is not known beforehand.
  const std::string header = file.substr(0, file.size() - after_header(file).size());
  const std::string commands = "cls\r\ndo\r\nloop\r\nnext\r\nend type\r\ncls\r\ndo\r\nloop\r\n";
  // The header's two lines and the first eight commands are the ten items;
  // read as items, the identification line loses its trailing blank.
  std::string header_items = header;
  // The header ends in a blank, CR and LF, so the blank is the third byte from the end.
  header_items.erase(header_items.size() - 3, 1);
  // The whole file is compared, which also shows that the include left the original two header
  // lines and eight commands untouched: ten lines, then their ten copies.
  EXPECT_EQ(file, header + commands + header_items + commands);
}

}  // namespace
