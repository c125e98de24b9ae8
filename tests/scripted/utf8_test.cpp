// UTF-8 outside, CP437 inside: a script's replies and names are decoded as
// the keyboard decodes typing, bytes that are no UTF-8 pass as they are, and
// the transcript shows every character as a terminal would.
#include <gtest/gtest.h>

#include <string>

#include "scripted/run_binary.h"

namespace {

using scripted::after_header;
using scripted::folder;
using scripted::run_binary;

TEST(utf8_scripts, replies_are_decoded_to_cp437_and_other_bytes_kept) {
  struct reply_case {
    const char* what;
    std::string piped;
    std::string written;  // CP437 bytes in the file
    std::string echoed;   // UTF-8 in the transcript
  };
  // clang-format off
  const reply_case cases[] = {
      {"umlaut and sharp s", "Grüße", "Gr\x81\xE1" "e", "Grüße"},
      {"box drawing and Greek", "┌─┐ αß", "\xDA\xC4\xBF \xE0\xE1", "┌─┐ αß"},
      {"a control glyph is its code", "☺", "\x01", "☺"},
      // The file keeps the bytes; the transcript holds no control byte.
      {"control bytes show as glyphs", "a\x1b[31mb\x07\x7f\tc", "a\x1b[31mb\x07\x7f\tc", "a←[31mb•⌂○c"},
      {"no CP437 code", "price 5€ ✓", "price 5? ?", "price 5? ?"},
      {"CP437 bytes of an old script", "Gr\x81\xE1" "e", "Gr\x81\xE1" "e", "Grüße"},
      {"a lead byte without its follower", "a\xC3z", "a\xC3z", "a├z"},
      {"overlong and surrogate forms", "\xC0\xAF\xED\xA0\x80", "\xC0\xAF\xED\xA0\x80", "└»φáÇ"},
      {"a cut-off character at the end", "x\xE2\x94", "x\xE2\x94", "xΓö"},
  };
  // clang-format on
  for (const reply_case& c : cases) {
    SCOPED_TRACE(c.what);
    folder here;
    auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\nprnt\n" + c.piped + "\nsystem\n");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(after_header(here.read("OUT.BAS")), "print \"" + c.written + "\"\r\n");
    EXPECT_NE(result.output.find("? " + c.echoed + "\n"), std::string::npos) << result.output;
  }
}

TEST(utf8_scripts, a_name_in_utf8_is_the_name_typed) {
  folder here;
  auto result = run_binary(TARVGEN_PATH, here, "über.bas\ncls\nsystem\n");
  EXPECT_EQ(result.status, 0) << result.output;
  // Only a to z are upper-cased; the ü stays, and the host name is UTF-8.
  EXPECT_EQ(after_header(here.read("üBER.BAS")), "cls\r\n");
  EXPECT_FALSE(here.exists("├╝BER.BAS"));
  EXPECT_NE(result.output.find("File name?über.bas\n"), std::string::npos) << result.output;
}

TEST(utf8_scripts, the_255_characters_are_counted_after_decoding) {
  struct long_case {
    const char* what;
    std::string character;  // as piped
    char code;              // as kept
  };
  const long_case cases[] = {
      {"two bytes each", "ü", '\x81'},
      {"three bytes each", "░", '\xB0'},
      {"no CP437 code, four bytes", "😀", '?'},
  };
  for (const long_case& c : cases) {
    SCOPED_TRACE(c.what);
    folder here;
    std::string reply;
    for (int i = 0; i < 300; ++i) reply += c.character;
    auto result = run_binary(TARVGEN_PATH, here, "OUT.BAS\nprnt\n" + reply + "\nsystem\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(after_header(here.read("OUT.BAS")), "print \"" + std::string(255, c.code) + "\"\r\n");
  }
}

// A script that Notepad saved as "UTF-8 with BOM", or that PowerShell piped,
// starts with a byte-order mark: skipped, also when it comes in pieces.
// Only at the start of the input (a later one is a character without a
// CP437 code), and never in files: a library keeps it.
TEST(utf8_scripts, a_byte_order_mark_starting_the_input_is_skipped) {
  const std::string mark = "\xEF\xBB\xBF";
  {
    folder here;
    here.write("LIB.TVK", mark + "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n");
    auto result = run_binary(TARVGEN_PATH, here,
                             mark + "hello.bas\nprnt\n" + mark + "x\ninclude\nlib.tvk\nsystem\n");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(after_header(here.read("HELLO.BAS")),
              "print \"?x\"\r\n" + mark + "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n");
  }
  {
    folder here;
    scripted::child_process generator(TARVGEN_PATH, here);
    generator.send("\xEF");
    generator.send("\xBB");
    generator.send("\xBF"
                   "hello.bas\ncls\nsystem\n");
    generator.close_input();
    EXPECT_EQ(generator.wait(), 0) << generator.output();
    EXPECT_EQ(after_header(here.read("HELLO.BAS")), "cls\r\n");
  }
  {
    // Less than the mark, and then the end: a reply like any other.
    folder here;
    auto result = run_binary(TARVGEN_PATH, here, "\xEF\xBB");
    EXPECT_EQ(result.status, 255) << result.output;
    EXPECT_NE(result.output.find("?\xE2\x88\xA9\xE2\x95\x97\n"), std::string::npos)
        << result.output;
  }
}

}  // namespace
