// The key decoder on byte strings written out by hand: the forms other
// terminals send (the Linux console, rxvt, application keypad, xterm's
// modifyOtherKeys), the Esc timeout, splits, and malformed input. Every key
// and modifier as libvterm encodes it is in
// tests/end_to_end/key_round_trip_test.cpp.
#include "support/platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fakes/key_text.h"

namespace tarvik {
namespace {

using namespace std::chrono_literals;
using time_point = key_decoder::clock::time_point;

const time_point start{};

key ch(int code) { return key::character(static_cast<std::uint8_t>(code)); }
key ex(extended_key e) { return key::special(e); }
key alt(int code) { return key::special(extended_key::alt, static_cast<std::uint8_t>(code)); }
const key other = key::special(extended_key::other);

std::string describe(const std::vector<key>& keys) {
  std::string out;
  for (const key& k : keys) out += testing::key_text(k) + ", ";
  return out;
}

// Feeds `bytes` at once and collects every key, the Esc timeout included.
std::vector<key> decode(const std::string& bytes) {
  key_decoder decoder;
  decoder.feed(bytes, start);
  std::vector<key> keys;
  while (auto k = decoder.poll(start + 1s)) keys.push_back(*k);
  return keys;
}

struct decoding_case {
  const char* name;
  std::string bytes;
  std::vector<key> keys;
};

const std::vector<decoding_case> decoding_cases = {
    {"printable ASCII", "aZ ~", {ch('a'), ch('Z'), ch(' '), ch('~')}},
    {"DEL and BS are Backspace", "\x7f\x08", {ch(8), ch(8)}},
    {"CR is Enter, LF is Ctrl-J", "\r\n", {ch(13), ch(10)}},
    {"control keys reach the editor", std::string("\x01\x03\x13\x11\x1a\x1c\x1d\0", 8),
     {ch(1), ch(3), ch(19), ch(17), ch(26), ch(28), ch(29), ch(0)}},
    {"UTF-8 with CP437 codes", "\xC3\xA9\xE2\x96\x91\xE2\x98\xBA\xC2\xA0",
     {ch(130), ch(176), ch(1), ch(255)}},
    {"UTF-8 without a CP437 code", "\xE2\x82\xAC\xF0\x9F\x98\x80", {other, other}},
    {"Linux console F1 to F5", "\x1b[[A\x1b[[E",
     {ex(extended_key::f1), ex(extended_key::f5)}},
    {"Linux console Home, End, Ins, Del", "\x1b[1~\x1b[4~\x1b[2~\x1b[3~",
     {ex(extended_key::home), ex(extended_key::end), ex(extended_key::ins),
      ex(extended_key::del)}},
    {"VT220 Home and End variants", "\x1b[7~\x1b[8~",
     {ex(extended_key::home), ex(extended_key::end)}},
    {"F1 to F4 in the tilde form", "\x1b[11~\x1b[14~",
     {ex(extended_key::f1), ex(extended_key::f4)}},
    {"rxvt Ctrl and Shift forms", "\x1b[5^\x1b[8^\x1bOd\x1b[c\x1b[3$",
     {ex(extended_key::ctrl_page_up), ex(extended_key::ctrl_end), ex(extended_key::ctrl_left),
      ex(extended_key::right), ex(extended_key::del)}},
    {"xterm modifier forms", "\x1b[1;5D\x1b[1;5H\x1b[6;5~\x1b[1;2A\x1b[1;3C",
     {ex(extended_key::ctrl_left), ex(extended_key::ctrl_home), ex(extended_key::ctrl_page_down),
      ex(extended_key::up), other}},
    {"Shift-Tab", "\x1b[Z", {ex(extended_key::shift_tab)}},
    {"application keypad", "\x1bOM\x1bOp\x1bOk", {ch(13), ch('0'), ch('+')}},
    {"xterm modifyOtherKeys", "\x1b[27;5;106~\x1b[27;3;120~", {ch(10), alt('x')}},
    {"Alt with a character", "\x1b" "a\x1b\xC3\xA9", {alt('a'), alt(130)}},
    {"Alt with a key sequence", "\x1b\x1b[A", {other}},
    {"unknown sequences are one key each", "\x1b[99~\x1b[1;5X\x1b[?1;2c\x1b[<0;10;5M\x1bO5Ax",
     {other, other, other, other, other, ch('x')}},
    {"a sequence too long for any key", "\x1b[" + std::string(40, '1') + "~x", {other, ch('x')}},
    {"a control byte cuts a sequence short", "\x1b[1\r", {other, ch(13)}},
    {"broken UTF-8", "\xC3x\xFF\x80y", {other, ch('x'), other, other, ch('y')}},
    {"a surrogate in UTF-8", "\xED\xA0\x80", {other, other, other}},
};

TEST(key_decoder, decodes_the_forms_terminals_send) {
  for (const decoding_case& row : decoding_cases) {
    const std::vector<key> keys = decode(row.bytes);
    EXPECT_EQ(keys, row.keys) << row.name << ": got " << describe(keys);
  }
}

TEST(key_decoder, any_split_of_the_bytes_gives_the_same_keys) {
  std::mt19937 random(437);
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    std::vector<key> expected;
    for (int i = 0; i < 6; ++i) {
      const decoding_case& row = decoding_cases[random() % decoding_cases.size()];
      bytes += row.bytes;
      expected.insert(expected.end(), row.keys.begin(), row.keys.end());
    }
    // The pieces come 10 ms apart: within the Esc timeout.
    key_decoder decoder;
    std::vector<key> keys;
    time_point now = start;
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t length = 1 + random() % 4;
      decoder.feed(std::string_view(bytes).substr(at, length), now);
      at += length;
      now += 10ms;
      while (auto k = decoder.poll(now)) keys.push_back(*k);
    }
    while (auto k = decoder.poll(now + 1s)) keys.push_back(*k);
    EXPECT_EQ(keys, expected) << "round " << round << ": got " << describe(keys);
  }
}

TEST(key_decoder, a_lone_esc_is_the_esc_key_once_its_timeout_passed) {
  key_decoder decoder;
  decoder.feed("\x1b", start);
  EXPECT_EQ(decoder.poll(start), std::nullopt);
  ASSERT_EQ(decoder.next_deadline(), start + key_decoder::default_escape_timeout);
  EXPECT_EQ(decoder.poll(start + 49ms), std::nullopt);
  EXPECT_TRUE(decoder.holds_input());
  EXPECT_EQ(decoder.poll(start + 50ms), ch(27));
  EXPECT_EQ(decoder.next_deadline(), std::nullopt);
  EXPECT_FALSE(decoder.holds_input());
}

TEST(key_decoder, an_esc_sequence_split_within_the_timeout_is_one_key) {
  key_decoder decoder;
  decoder.feed("\x1b", start);
  decoder.feed("[", start + 20ms);
  EXPECT_EQ(decoder.poll(start + 60ms), std::nullopt) << "the deadline moves with each byte";
  decoder.feed("1;5C", start + 60ms);
  EXPECT_EQ(decoder.poll(start + 60ms), ex(extended_key::ctrl_right));
}

TEST(key_decoder, bytes_after_the_timeout_start_afresh) {
  key_decoder decoder;
  decoder.feed("\x1b", start);
  decoder.feed("[A", start + 80ms);  // nobody polled in between
  std::vector<key> keys;
  while (auto k = decoder.poll(start + 80ms)) keys.push_back(*k);
  EXPECT_EQ(keys, (std::vector<key>{ch(27), ch('['), ch('A')})) << describe(keys);
}

TEST(key_decoder, esc_bracket_or_esc_o_alone_is_alt_with_that_character) {
  EXPECT_EQ(decode("\x1b["), std::vector<key>{alt('[')});
  EXPECT_EQ(decode("\x1bO"), std::vector<key>{alt('O')});
  EXPECT_EQ(decode("\x1b\x1b"), std::vector<key>{alt(27)});
  EXPECT_EQ(decode("\x1b[1;"), std::vector<key>{other});
  EXPECT_EQ(decode("\xE2\x96"), std::vector<key>{other});
}

TEST(key_decoder, reset_forgets_keys_and_a_partial_sequence) {
  key_decoder decoder;
  decoder.feed("ab\x1b[1", start);
  decoder.reset();
  EXPECT_FALSE(decoder.holds_input());
  decoder.feed("~", start);
  EXPECT_EQ(decoder.poll(start + 1s), ch('~'));
}

}  // namespace
}  // namespace tarvik
