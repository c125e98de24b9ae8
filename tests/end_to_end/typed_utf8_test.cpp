// Typed at a UTF-8 terminal, a name and a reply give the CP437 bytes and the
// host name that the same text piped in gives (tests/scripted/utf8_test.cpp).
#include <gtest/gtest.h>

#include "end_to_end/harness.h"

namespace tarvik {
namespace {

using namespace testing;

TEST(typed_utf8, a_name_and_a_reply_give_the_bytes_of_the_piped_ones) {
  temp_folder folder;
  terminal_session session{TARVGEN_PATH, folder.path()};
  ASSERT_TRUE(session.wait_for_text(4, "File name? ")) << session.output();
  session.type("über.bas");
  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_until([](const emulator& s) { return s.cursor_row() == 1; }));
  session.type("prnt");
  session.press(VTERM_KEY_ENTER);
  ASSERT_TRUE(session.wait_for_text(2, "? "));
  session.type("Grüße");
  session.press(VTERM_KEY_ENTER);
  session.type("system");
  session.press(VTERM_KEY_ENTER);
  const auto end = session.wait_exit();
  ASSERT_TRUE(end && end->exited) << session.output();
  EXPECT_EQ(end->status, 0);
  const std::string file = read_file_bytes(folder.path() / "üBER.BAS").value_or("(none)");
  const std::size_t header = file.find("\r\n", file.find("\r\n") + 2);
  ASSERT_NE(header, std::string::npos) << file;
  EXPECT_EQ(file.substr(header + 2), "print \"Gr\x81\xE1"
                                     "e\"\r\n");
}

}  // namespace
}  // namespace tarvik
