// The generator run for real through pipes: every command word with its
// replies, the bytes it appends, and what the plain output shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted/run_binary.h"

namespace {

using scripted::after_header;
using scripted::folder;
using scripted::run_binary;

// Runs the generator as a separate process on a typed script: the output file's name, then command
// words with their replies, and in most scripts system to end the run. Two tables of these records
// feed loops that give each row a fresh folder and compare the bytes after the file's header with
// `appended`. The first loop also compares the end of the program's output with `shown`; the
// second leaves that field empty and does not look at it. The other tests cover refused words,
// overflow, the header, input that ends early and long lines.
struct command_case {
  std::string input;     // the command word and its replies, one per line
  std::string appended;  // the exact bytes the output file receives
  std::string shown;     // what the plain output shows for it (prompts and echoes)
};

TEST(generator, every_command_word_appends_its_line) {
  // A number is written with a blank or a minus sign in front and a blank behind, so the reply 10
  // to goto gives two blanks before the digits and one after them. Between /- and -/ the lines are
  // not run as commands: each is appended behind an apostrophe, the closing mark included.
  const std::vector<command_case> cases = {
      {"end type\n", "end type\r\n", "end type\n"},
      {"/-\nfirst\nsecond\n-/\n", "'first\r\n'second\r\n'-/\r\n", "/-\n? first\n? second\n? -/\n"},
      {"array\nnames\n10\n", "names( 10 )\r\n", "array\nArray name? names\nelements?10\n"},
      {"data\n1 2 3\n", "Data 1 2 3\r\n",
       "data\nData(NOTE:Commas are not allowed in Tarvik_1\nYou will have to insert them into the BASIC file)?1 2 3\n"},
      {"read\nname\n", "Read name\r\n", "read\nread what (ex. read name)? name\n"},
      {"dim\na(10)\n", "dim a(10)\r\n", "dim\nDimension variable a(10)\n"},
      {"vartype\nPerson\n", "Type Person\r\n", "vartype\ntype name? Person\n"},
      {"newfolder\ndocs\n", "mkdir docs\r\n", "newfolder\nFolder name? docs\n"},
      {"removedir\ndocs\n", "rmdir docs\r\n", "removedir\nDirectory/Folder? docs\n"},
      {"prnt\nHello\n", "print \"Hello\"\r\n", "prnt\n? Hello\n"},
      {"input\nname$\n", "input name$\r\n", "input\n? name$\n"},
      {"var\nx = 5\n", "x = 5\r\n", "var\n? x = 5\n"},
      {"colour\n14\n1\n", "Color  14 , 1 \r\n",
       "colour\n? 14\nBack ground colour (enter for none)?1\n"},
      {"color\n14\n1\n", "Color  14 , 1 \r\n",
       "color\n? 14\nBack ground colour (enter for none)?1\n"},
      {"prntvar\nx\n", "Print x\r\n", "prntvar\n? x\n"},
      {"music\ncde\n", "Play \"cde\"\r\n", "music\n? cde\n"},
      {"sub\nMain\n", "Sub Main\r\n", "sub\n? Main\n"},
      {"end sub\n", "End sub\r\n", "end sub\n"},
      {"goto\n10\n", "Goto  10 \r\n", "goto\n? 10\n"},
      {"label\n10\n", " 10 :\r\n", "label\n? 10\n"},
      {">\n", "'End\r\n", ">\n"},
      {"cls\n", "cls\r\n", "cls\n"},
      {"function\nArea\n", "Function Area\r\n", "function\n? Area\n"},
      {"End function\n", "End function\r\n", "End function\n"},
      {"for\ni = 1 to 10\n", "For i = 1 to 10\r\n", "for\n? i = 1 to 10\n"},
      {"if\nx = 1 then cls\n", "if x = 1 then cls\r\n", "if\n? x = 1 then cls\n"},
      {"do\n", "do\r\n", "do\n"},
      {"loop\n", "loop\r\n", "loop\n"},
      {"next\n", "next\r\n", "next\n"},
  };
  for (const command_case& c : cases) {
    SCOPED_TRACE(c.input);
    folder here;
    // The closing system also guards the count of replies: a row with one too few would have
    // system taken as the reply, the input would run out, and the status would be 255 instead of
    // 0.
    auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\n" + c.input + "system\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(after_header(here.read("OUT.BAS")), c.appended);
    // Only the end of the output is compared, from Done onwards, so what the program prints before
    // it is ready for commands does not matter here.
    const std::string tail = "Done\n" + c.shown + "system\n";
    // Without this check a short output would make the subtraction below wrap round, and substr
    // would throw instead of failing with a plain message.
    ASSERT_GE(result.output.size(), tail.size());
    EXPECT_EQ(result.output.substr(result.output.size() - tail.size()), tail);
  }
}

TEST(generator, replies_are_taken_by_the_input_item_rules) {
  // A reply that does not fit is asked for again, so some rows carry a spare one: 12abc is refused
  // and 1e3 then gives 1000; 1,2,3 without quotes is refused and "1,2" then passes as one item.
  // With the % mark a number is a 16-bit whole one: 17.5% rounds to 18, 32768% overflows, and
  // &HFFFF reads as -1, while 65535& fits.
  const std::vector<command_case> cases = {
      {"var\n\n", "\r\n", ""},
      {"prnt\n\n", "print \"\"\r\n", ""},
      {"goto\n-5\n", "Goto -5 \r\n", ""},
      {"goto\n3.5\n", "Goto  3.5 \r\n", ""},
      {"goto\n100000000\n", "Goto  1E+08 \r\n", ""},
      {"goto\n\n", "Goto  0 \r\n", ""},
      {"label\n0\n", " 0 :\r\n", ""},
      {"colour\n14\n\n", "Color  14 , 0 \r\n", ""},
      {"array\nx\n0\n", "x( 0 )\r\n", ""},
      {"input\n   a  b   \n", "input a  b\r\n", ""},
      {"data\n\"1,2,3\"\n", "Data 1,2,3\r\n", ""},
      {"data\n1,2,3\n\"1,2\"\n", "Data 1,2\r\n", ""},
      {"goto\n12abc\n1e3\n", "Goto  1000 \r\n", ""},
      // The whole-number forms and the type marks; an overflow asks again.
      {"goto\n&H1F\n", "Goto  31 \r\n", ""},
      {"label\n&HFFFF\n", "-1 :\r\n", ""},
      {"colour\n&O17\n17.5%\n", "Color  15 , 18 \r\n", ""},
      {"goto\n32768%\n65535&\n", "Goto  65535 \r\n", ""},
      {"  cls  \n", "cls\r\n", ""},
      {"/-\n\n  -/  \n", "'\r\n'-/\r\n", ""},
      {"/-\ncls\nsystem\n-/ x\n-//\n-/\n", "'cls\r\n'system\r\n'-/ x\r\n'-//\r\n'-/\r\n", ""},
      {"/-\n-/\n/-\na\n-/\n", "'-/\r\n'a\r\n'-/\r\n", ""},
      // A Ctrl-Z typed into a reply is not written: the next append would
      // write over it and the lines behind it.
      {"var\nx = 1 \x1a comment\ncls\n", "x = 1  comment\r\ncls\r\n", ""},
  };
  for (const command_case& c : cases) {
    SCOPED_TRACE(c.input);
    folder here;
    auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\n" + c.input + "system\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(after_header(here.read("OUT.BAS")), c.appended);
  }
}

TEST(generator, unlisted_words_answer_syntax_error_and_write_nothing) {
  // Letter case and inner blanks count: "end sub" and "End function" are commands in the table
  // above, while "End sub" and "end function" are refused. An empty line is refused as well.
  for (const char* word :
       {"CLS", "End sub", "end function", "End type", "Next", "end  sub", "", "sys tem"}) {
    SCOPED_TRACE(word);
    folder here;
    auto result = run_binary(TARVGEN_PATH, here, std::string("OUT.BAS\n") + word + "\nsystem\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(after_header(here.read("OUT.BAS")), "");
    // The word is echoed, the error follows with a blank line, and system is still obeyed, so a
    // refused word does not end the run.
    const std::string tail = std::string("Done\n") + word + "\nSyntax error\n\nsystem\n";
    ASSERT_GE(result.output.size(), tail.size());
    EXPECT_EQ(result.output.substr(result.output.size() - tail.size()), tail);
  }
}

TEST(generator, number_out_of_range_says_overflow_and_asks_again) {
  folder here;
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ngoto\n1E39\n7\nsystem\n");
  EXPECT_EQ(result.status, 0);
  // 1E39 lies beyond the single-precision range, which ends near 3.4E38. The prompt comes back
  // within the same goto, so 7 is its reply and not a new command.
  EXPECT_NE(result.output.find("goto\n? 1E39\n\nOverflow\nRedo from start\n? 7\n"),
            std::string::npos)
      << result.output;
  EXPECT_EQ(after_header(here.read("OUT.BAS")), "Goto  7 \r\n");
}

TEST(generator, header_carries_the_identification_number_and_a_blank) {
  folder here;
  // The name is typed in small letters and the file is read back in capitals, so this also checks
  // that the program makes the name upper case.
  auto result = run_binary(TARVGEN_PATH, here, "out.bas\nsystem\n");
  EXPECT_EQ(result.status, 0);
  const std::string file = here.read("OUT.BAS");
  // rfind with position 0 can match only at the very start, so it tests a prefix; the number after
  // "I.D.# " is left open.
  ASSERT_EQ(file.rfind("'Tarvik_1 compiler version 0.72\r\n'I.D.# ", 0), 0u) << file;
  EXPECT_EQ(file.substr(file.size() - 3), " \r\n");
  EXPECT_EQ(after_header(file), "");
}

TEST(generator, input_that_ends_early_keeps_every_line) {
  folder here;
  // The input stops where goto waits for its number: the finished cls stays in the file and
  // nothing of goto is written.
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\ncls\ngoto\n");
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n");
  EXPECT_NE(result.output.find("\nInput past end of file in module tarvgen at address "),
            std::string::npos);
}

TEST(generator, an_input_line_longer_than_255_keeps_its_first_255) {
  folder here;
  // Far over the limit, while the second reply of 255 sits exactly on it and must stay whole. The
  // surplus has to be dropped up to the line's end; left in the input, it would be read as further
  // replies or commands.
  const std::string reply(1000000, 'a');
  auto result =
      run_binary(TARVGEN_PATH, here,
                 "OUT.BAS\nvar\n" + reply + "\r\nvar\n" + std::string(255, 'b') + "\r\nsystem\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(after_header(here.read("OUT.BAS")),
            std::string(255, 'a') + "\r\n" + std::string(255, 'b') + "\r\n");
}

TEST(generator, a_line_without_its_final_line_feed_still_counts) {
  folder here;
  // The lines end in CR LF here and the last has no ending at all: a CR kept in the word would
  // make cls unknown, and a lost last line would end the run with 255.
  auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\r\ncls\r\nsystem");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(after_header(here.read("OUT.BAS")), "cls\r\n");
}

}  // namespace
