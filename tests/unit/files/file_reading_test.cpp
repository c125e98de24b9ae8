#include <string>
#include <vector>

#include "file_test_support.h"

namespace tarvik {
namespace {

struct reading_case {
  const char* what;
  std::string bytes;
  std::vector<std::string> expected;  // then the end of data: error 62
};

class file_reading : public file_test {
 protected:
  void open_with(const std::string& bytes) {
    put("IN.TXT", bytes);
    open_file("in.txt", 1, file_mode::input);
  }

  static std::string next_item() {
    select_file_input(1);
    std::string item = read_file_item();
    end_file_input();
    return item;
  }

  static std::string next_line() {
    select_file_input(1);
    return read_file_line();
  }

  template <typename reader>
  void expect_reads(const std::vector<reading_case>& cases, reader read) {
    for (const reading_case& row : cases) {
      SCOPED_TRACE(row.what);
      open_with(row.bytes);
      for (const std::string& expected : row.expected) {
        std::string got;
        ASSERT_EQ(error_of([&] { got = read(); }), 0);
        EXPECT_EQ(got, expected);
      }
      EXPECT_EQ(error_of([&] { read(); }), 62);
      EXPECT_EQ(error_of([&] { read(); }), 62) << "the end of data does not last";
      close_files();
    }
  }
};

TEST_F(file_reading, items) {
  const std::string mark = "\x1a";
  expect_reads(
      {
          {"blanks around unquoted items", "   Hello, world   \r\n", {"Hello", "world"}},
          {"quoted item keeps comma and blank", "\"a, b\" , c", {"a, b", "c"}},
          {"text after the closing quote", "\"ab\"cd", {"ab", "cd"}},
          {"blanks after the closing quote", "\"a\"   x", {"a", "x"}},
          {"quoted item, then empty line", "\"a\"\r\n\r\nb", {"a", "", "b"}},
          {"line ends inside quotes", "\"line\r\nbreak\"\r\nnext", {"line\r\nbreak", "next"}},
          {"unclosed quote", "\"unterminated", {"unterminated"}},
          {"leading tab removed", "\tx\r\n", {"x"}},
          {"trailing tab kept", "x\t\r\n", {"x\t"}},
          {"quote after a leading tab", "\t\"q\"rest,z", {"q", "z"}},
          {"line feeds alone", "one\ntwo\nthree\n", {"onetwothree"}},
          {"line feed and carriage return", "a\n\rb\r\nc", {"ab", "c"}},
          {"empty lines and blank lines", "\r\n   \r\nz", {"", "", "z"}},
          {"code 0 dropped", std::string("a\0b,\"c\0d\"", 9), {"ab", "cd"}},
          {"end-of-file mark ends the data", "a" + mark + "b\r\nc\r\n", {"a"}},
          {"mark before anything", mark + "abc", {}},
          {"empty file", "", {}},
          {"blanks only", "   ", {}},
          {"bytes above 127", "\xe9\xff\x80,\x82", {"\xe9\xff\x80", "\x82"}},
          {"nine lines",
           "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n",
           {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
          {"an item across the buffer", std::string(600, 'x') + ",y", {std::string(600, 'x'), "y"}},
      },
      next_item);
}

TEST_F(file_reading, lines) {
  const std::string mark = "\x1a";
  expect_reads(
      {
          {"commas, quotes and blanks stay",
           "  a, \"b\" ,c  \r\nnext",
           {"  a, \"b\" ,c  ", "next"}},
          {"empty first line", "\r\nsecond\r\n", {"", "second"}},
          {"line feeds alone", "one\ntwo\nthree\n", {"one\ntwo\nthree\n"}},
          {"carriage return after a line feed stays", "a\n\rb\r\n", {"a\n\rb"}},
          {"carriage return alone ends a line", "a\r\rb", {"a", "", "b"}},
          {"code 0 dropped", std::string("x\0y", 3), {"xy"}},
          {"end-of-file mark ends the data", "a" + mark + "b\r\n", {"a"}},
          {"mark before anything", mark + "abc", {}},
          {"empty file", "", {}},
          {"bytes above 127", "\xe9\t\xff\r\n", {"\xe9\t\xff"}},
      },
      next_line);
}

TEST_F(file_reading, an_item_read_leaves_the_rest_of_the_line) {
  open_with("a,b\r\nc\r\n");
  EXPECT_EQ(next_item(), "a");
  EXPECT_EQ(next_line(), "b");
  EXPECT_EQ(next_line(), "c");
}

TEST_F(file_reading, a_text_holds_at_most_32767_characters) {
  const std::vector<std::string> accepted = {
      std::string(longest_text, 'x'), std::string(40000, ' ') + std::string(longest_text, 'x')};
  for (const std::string& content : accepted) {
    open_with(content + "\r\n");
    EXPECT_EQ(next_item().size(), static_cast<std::size_t>(longest_text));
    close_files();
    open_with(std::string(longest_text, 'x') + "\r\n");
    EXPECT_EQ(next_line().size(), static_cast<std::size_t>(longest_text));
    close_files();
  }
  for (const std::string& content : {std::string(40000, 'x'), "\"" + std::string(40000, 'x')}) {
    SCOPED_TRACE(content.substr(0, 2));
    open_with(content + "\r\n");
    EXPECT_EQ(error_of([] { next_item(); }), 5);
    close_files();
    open_with(content + "\r\n");
    EXPECT_EQ(error_of([] { next_line(); }), 5);
    close_files();
  }
}

TEST_F(file_reading, failing_reads) {
  struct read_case {
    const char* what;
    bool device;
    host_failure reads;
    int error;
  };
  const std::vector<read_case> cases = {
      {"refused", false, host_failure::access_denied, 75},
      {"locked", false, host_failure::lock_violation, 70},
      {"unreadable medium", false, host_failure::bad_media, 72},
      {"device refuses", true, host_failure::access_denied, 57},
      {"device not ready", true, host_failure::device_not_ready, 24},
  };
  for (const read_case& row : cases) {
    SCOPED_TRACE(row.what);
    host().heal();
    host().pretend_devices(row.device);
    open_with("data\r\n");
    host().fail_reads(row.reads);
    EXPECT_EQ(error_of([] { next_line(); }), row.error);
    host().heal();
    close_files();
  }
}

TEST_F(file_reading, reads_without_a_selected_file_find_none) {
  open_with("data\r\n");
  EXPECT_EQ(error_of([] { read_file_item(); }), 52);
  select_file_input(1);
  abandon_file_statement();
  EXPECT_EQ(error_of([] { read_file_line(); }), 52);
}

}  // namespace
}  // namespace tarvik
