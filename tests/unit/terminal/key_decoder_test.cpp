// The key decoder on byte strings written out by hand: the forms other
// terminals send (the Linux console, rxvt, application keypad, xterm's
// modifyOtherKeys, the kitty keyboard protocol), glyphs, the answers to the
// start-up queries, the Esc timeout, splits, and malformed input. Every key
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

// The clock's epoch serves as time zero. The tests hand every time to the decoder themselves, so
// timeouts are exact and no test has to sleep.
const time_point start{};

// Takes an int so that tables can use both letters and CP437 codes above 127, such as 130 for é.
key ch(int code) { return key::character(static_cast<std::uint8_t>(code)); }
key ex(extended_key e) { return key::special(e); }
// Alt and its character are one key, with the character's code inside it: Alt-é is alt(130), and
// Alt-Esc is alt(27).
key alt(int code) { return key::special(extended_key::alt, static_cast<std::uint8_t>(code)); }
// Shares its code range with ch but differs in kind: glyph(3) is a pasted heart and ch(3) is
// Ctrl-C, and a comparison must keep them apart.
key glyph(int code) { return key::glyph(static_cast<std::uint8_t>(code)); }
// The expected result for input that counts as a key press but matches no key of the PC, and for
// malformed bytes.
const key other = key::special(extended_key::other);
const key ctrl_break{key_kind::ctrl_break};

using reply = terminal_reply;
const reply device_attributes{reply::kind::device_attributes};
// The number is the one between "?" and "u" in the answer, so "\x1b[?1u" gives keyboard_flags(1).
reply keyboard_flags(int flags) { return {reply::kind::keyboard_flags, flags}; }

std::string describe(const std::vector<key>& keys) {
  std::string out;
  for (const key& k : keys) out += testing::key_text(k) + ", ";
  return out;
}

// Empties the decoder's answers in the order they arrived; a second call without new input would
// find none.
std::vector<reply> take_replies(key_decoder& decoder) {
  std::vector<reply> replies;
  while (auto r = decoder.take_reply()) replies.push_back(*r);
  return replies;
}

// Feeds `bytes` at once and collects every key, the Esc timeout included.
std::vector<key> decode(const std::string& bytes, std::vector<reply>* replies = nullptr) {
  // A new decoder for each call keeps a pending sequence or a changed setting from reaching the
  // next case. The polling time of one second lies well past the default Esc timeout, so an
  // unfinished sequence at the end is settled too.
  key_decoder decoder;
  decoder.feed(bytes, start);
  std::vector<key> keys;
  while (auto k = decoder.poll(start + 1s)) keys.push_back(*k);
  // Answers are taken after the polling loop has used up the input. They come apart from the keys,
  // so a test sees the order within each list but not how the two were interleaved.
  if (replies) *replies = take_replies(decoder);
  return keys;
}

struct decoding_case {
  const char* name;
  std::string bytes;
  std::vector<key> keys;
  // Empty unless a row sets it, and compared all the same: a row without answers thereby states
  // that none of its bytes may be taken for one.
  std::vector<reply> replies = {};
};

// clang-format off
const std::vector<decoding_case> decoding_cases = {
    {"printable ASCII", "aZ ~", {ch('a'), ch('Z'), ch(' '), ch('~')}},
    {"DEL and BS are Backspace", "\x7f\x08", {ch(8), ch(8)}},
    {"CR is Enter, LF is Ctrl-J", "\r\n", {ch(13), ch(10)}},
    {"control keys reach the editor", std::string("\x01\x03\x13\x11\x1a\x1c\x1d\0", 8),
     {ch(1), ch(3), ch(19), ch(17), ch(26), ch(28), ch(29), ch(0)}},
    {"UTF-8 with CP437 codes", "\xC3\xA9\xE2\x96\x91\xC2\xA0", {ch(130), ch(176), ch(255)}},
    // A pasted heart, note, arrow, inverse bullet, house, smiley: characters,
    // never Ctrl-C, Enter, Esc, Backspace or Ctrl-A.
    {"glyphs with control codes", "\xE2\x99\xA5\xE2\x99\xAA\xE2\x86\x90\xE2\x97\x98\xE2\x8C\x82\xE2\x98\xBA",
     {glyph(3), glyph(13), glyph(27), glyph(8), glyph(127), glyph(1)}},
    {"Alt with a glyph", "\x1b\xE2\x99\xA5", {alt(3)}},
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
    {"unknown sequences are one key each", "\x1b[99~\x1b[1;5X\x1b[?1;2x\x1b[<0;10;5M\x1bO5Ax",
     {other, other, other, other, other, ch('x')}},
    {"a sequence too long for any key", "\x1b[" + std::string(40, '1') + "~x", {other, ch('x')}},
    {"a control byte cuts a sequence short", "\x1b[1\r", {other, ch(13)}},
    {"broken UTF-8", "\xC3x\xFF\x80y", {other, ch('x'), other, other, ch('y')}},
    {"a surrogate in UTF-8", "\xED\xA0\x80", {other, other, other}},
    // The kitty keyboard protocol's disambiguate level.
    {"kitty: Esc at once, with Caps Lock, with Alt", "\x1b[27u\x1b[27;65u\x1b[27;3u",
     {ch(27), ch(27), alt(27)}},
    {"kitty: Ctrl-C is the break key's character", "\x1b[99;5u\x1b[99;6u\x1b[99;69u\x1b[99;133u",
     {ch(3), ch(3), ch(3), ch(3)}},
    {"kitty: Ctrl-Pause is Ctrl-Break", "\x1b[57362;5u\x1b[57362;6u\x1b[57362u\x1b[57362;7u",
     {ctrl_break, ctrl_break, other, other}},
    {"kitty: Enter with modifiers", "\x1b[13;5u\x1b[13;6u\x1b[13;2u\x1b[13;3u\x1b[13;7u",
     {ch(10), ch(10), ch(13), alt(13), alt(10)}},
    {"kitty: Tab and Backspace with modifiers", "\x1b[9;2u\x1b[9;3u\x1b[9;5u\x1b[127;5u\x1b[127;3u",
     {ex(extended_key::shift_tab), alt(9), other, ch(8), alt(8)}},
    {"kitty: Alt with text keys", "\x1b[97;3u\x1b[97;4u\x1b[233;3u\x1b[97;9u\x1b[97;33u",
     {alt('a'), alt('A'), alt(130), alt('a'), alt('a')}},
    {"kitty: keypad characters", "\x1b[57399u\x1b[57408u\x1b[57409u\x1b[57410u\x1b[57411u"
     "\x1b[57412u\x1b[57413u\x1b[57414u\x1b[57415u\x1b[57416u\x1b[57400;129u",
     {ch('0'), ch('9'), ch('.'), ch('/'), ch('*'), ch('-'), ch('+'), ch(13), ch('='), ch(','),
      ch('1')}},
    {"kitty: keypad cursor and editing keys", "\x1b[57417u\x1b[57418u\x1b[57419u\x1b[57420u"
     "\x1b[57421u\x1b[57422u\x1b[57423u\x1b[57424u\x1b[57425u\x1b[57426u\x1b[57427u",
     {ex(extended_key::left), ex(extended_key::right), ex(extended_key::up),
      ex(extended_key::down), ex(extended_key::page_up), ex(extended_key::page_down),
      ex(extended_key::home), ex(extended_key::end), ex(extended_key::ins),
      ex(extended_key::del), other}},
    {"kitty: keypad keys with modifiers", "\x1b[57417;5u\x1b[57424;5u\x1b[57414;5u\x1b[57403;5u\x1b[57400;3u",
     {ex(extended_key::ctrl_left), ex(extended_key::ctrl_end), ch(10), other, alt('1')}},
    {"kitty: a glyph sent as its code point", "\x1b[9829u\x1b[9829;2u", {glyph(3), glyph(3)}},
    {"kitty: keys the PC has not, and no codes at all", "\x1b[57376u\x1b[57358u\x1b[57363;5u\x1b[0u"
     "\x1b[1114112u\x1b[97:65;2u\x1b[97;5:1u",
     {other, other, other, other, other, other, other}},
    // The answers to the start-up queries are no keys.
    {"the kitty protocol's and the device attributes' answers", "a\x1b[?1u\x1b[?62;22cb",
     {ch('a'), ch('b')}, {keyboard_flags(1), device_attributes}},
    {"xterm's long device attributes", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", {}, {device_attributes}},
    {"an Esc key just before an answer", "\x1b\x1b[?0u", {ch(27)}, {keyboard_flags(0)}},
    {"look-alikes of answers are keys", "\x1b[?1;2u\x1b[?u\x1b[?1x", {other, other, other}},
    {"xterm's modifyOtherKeys answer", "a\x1b[>4;2m\x1b[>4;0m\x1b[>1;2m", {ch('a'), other},
     {{reply::kind::other_keys_mode, 2}, {reply::kind::other_keys_mode, 0}}},
};
// clang-format on

TEST(key_decoder, decodes_the_forms_terminals_send) {
  for (const decoding_case& row : decoding_cases) {
    std::vector<reply> replies;
    const std::vector<key> keys = decode(row.bytes, &replies);
    EXPECT_EQ(keys, row.keys) << row.name << ": got " << describe(keys);
    EXPECT_EQ(replies, row.replies) << row.name;
  }
}

// With the kitty protocol on, Ctrl and a key arrive as "CSI code ; 5 u": the
// same key as the control byte it sends without the protocol, with Shift or
// a lock key too, and with Alt as that byte after an Esc.
TEST(key_decoder, kitty_ctrl_keys_are_their_legacy_control_bytes) {
  struct twin {
    char32_t code_point;
    int byte;
  };
  // Each byte is the low five bits of its code point: '[' is 0x5B and gives 0x1B, which is 27,
  // while '@' (0x40) and the space (0x20) both give 0.
  std::vector<twin> twins = {{'@', 0},  {' ', 0},  {'[', 27}, {'\\', 28},
                             {']', 29}, {'^', 30}, {'_', 31}};
  for (char32_t letter = 'a'; letter <= 'z'; ++letter) {
    // Letters count from 1, so 'c' gives 3 and 'm' gives 13, the same byte as Enter.
    twins.push_back({letter, static_cast<int>(letter - 'a' + 1)});
  }
  for (const twin& t : twins) {
    // Built by count and character because the byte may be 0: a string made from a C string would
    // end there and be empty.
    const std::string legacy(1, static_cast<char>(t.byte));
    const std::string code = "\x1b[" + std::to_string(static_cast<int>(t.code_point)) + ";";
    // The protocol sends one plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Caps Lock 64, Num Lock
    // 128. So 5 is Ctrl, 6 is Ctrl-Shift, and 69 and 133 are Ctrl with a lock key on.
    for (int modifiers : {5, 6, 5 + 64, 5 + 128}) {
      EXPECT_EQ(decode(code + std::to_string(modifiers) + "u"), decode(legacy))
          << "code point " << static_cast<int>(t.code_point) << ", modifiers " << modifiers;
    }
    // 7 is 1 + 2 + 4, Alt with Ctrl. For '[' the right side is two Esc bytes, which decode to
    // alt(27).
    EXPECT_EQ(decode(code + "7u"), decode("\x1b" + legacy)) << static_cast<int>(t.code_point);
  }
}

TEST(key_decoder, any_split_of_the_bytes_gives_the_same_keys) {
  // The fixed seed makes every run try the same rows and splits, so the round number in a failure
  // message is enough to repeat it.
  std::mt19937 random(437);
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    std::vector<key> expected;
    for (int i = 0; i < 6; ++i) {
      // Rows are joined end to end, so each row of the table must finish its last key. One that
      // ended in a lone Esc or half a UTF-8 character would swallow the start of the next row and
      // spoil the expected list.
      const decoding_case& row = decoding_cases[random() % decoding_cases.size()];
      bytes += row.bytes;
      expected.insert(expected.end(), row.keys.begin(), row.keys.end());
    }
    // The pieces come 10 ms apart: within the Esc timeout.
    key_decoder decoder;
    std::vector<key> keys;
    time_point now = start;
    for (std::size_t at = 0; at < bytes.size();) {
      // One to four bytes, so cuts fall inside escape sequences and UTF-8 characters alike. The
      // last piece may be shorter, since substr stops at the end; the loop's test keeps its start
      // within the string.
      const std::size_t length = 1 + random() % 4;
      decoder.feed(std::string_view(bytes).substr(at, length), now);
      at += length;
      // The clock moves before the poll, so the decoder is asked 10 ms after the latest byte. A
      // sequence of 11 bytes such as "\x1b[27;5;106~" can take 100 ms in single bytes, and stays
      // whole only because each piece renews the deadline.
      now += 10ms;
      while (auto k = decoder.poll(now)) keys.push_back(*k);
    }
    while (auto k = decoder.poll(now + 1s)) keys.push_back(*k);
    EXPECT_EQ(keys, expected) << "round " << round << ": got " << describe(keys);
  }
}

// Pieces of a key in separate reads, each polled when it arrives: joined
// within the Esc deadline, taken as they are after it.
TEST(key_decoder, keys_in_pieces) {
  struct piece {
    // Counted from the start of the case, not from the piece before.
    std::chrono::milliseconds at;
    std::string bytes;
  };
  struct pieces_case {
    const char* name;
    std::vector<piece> pieces;
    std::vector<key> keys;
    std::vector<reply> replies = {};
  };
  // clang-format off
  const std::vector<pieces_case> cases = {
      {"ESC [ then D", {{0ms, "\x1b["}, {30ms, "D"}}, {ex(extended_key::left)}},
      {"ESC then [D", {{0ms, "\x1b"}, {40ms, "[D"}}, {ex(extended_key::left)}},
      {"a Ctrl-Left byte by byte", {{0ms, "\x1b"}, {40ms, "["}, {80ms, "1"}, {120ms, ";"},
                                    {160ms, "5"}, {200ms, "D"}},
       {ex(extended_key::ctrl_left)}},
      {"é after its first byte", {{0ms, "\xC3"}, {30ms, "\xA9x"}}, {ch(130), ch('x')}},
      {"a heart in three reads", {{0ms, "\xE2"}, {20ms, "\x99"}, {40ms, "\xA5"}}, {glyph(3)}},
      {"a kitty Ctrl-C in three reads", {{0ms, "\x1b[9"}, {20ms, "9;"}, {40ms, "5u"}}, {ch(3)}},
      {"an answer in pieces", {{0ms, "\x1b[?"}, {20ms, "1u\x1b"}, {40ms, "[?1;2c"}}, {},
       {keyboard_flags(1), device_attributes}},
      {"Esc, then [D after the deadline", {{0ms, "\x1b"}, {80ms, "[D"}},
       {ch(27), ch('['), ch('D')}},
      {"ESC [ , then D after the deadline", {{0ms, "\x1b["}, {51ms, "D"}}, {alt('['), ch('D')}},
      {"é whose second byte comes after the deadline", {{0ms, "\xC3"}, {80ms, "\xA9"}},
       {other, other}},
  };
  // clang-format on
  for (const pieces_case& row : cases) {
    key_decoder decoder;
    std::vector<key> keys;
    // Each arrival is polled before and after it is fed. The first poll settles what has expired,
    // the second must not give out a part that is still waiting. With "\x1b[" at 0 ms and "D" at
    // 51 ms, the first poll yields alt('['), and D is then a plain character.
    for (const piece& p : row.pieces) {
      while (auto k = decoder.poll(start + p.at)) keys.push_back(*k);
      decoder.feed(p.bytes, start + p.at);
      while (auto k = decoder.poll(start + p.at)) keys.push_back(*k);
    }
    while (auto k = decoder.poll(start + 1s)) keys.push_back(*k);
    EXPECT_EQ(keys, row.keys) << row.name << ": got " << describe(keys);
    // In the case of an answer in pieces, the second piece ends one answer and begins the next, so
    // both must be found although neither came whole.
    EXPECT_EQ(take_replies(decoder), row.replies) << row.name;
  }
}

TEST(key_decoder, a_longer_deadline_joins_an_answer_that_comes_slowly) {
  key_decoder decoder;
  // Set before the Esc arrives, so that the deadline checked below is already reckoned with it.
  decoder.set_escape_timeout(500ms);
  decoder.feed("\x1b", start);
  EXPECT_EQ(decoder.next_deadline(), start + 500ms);
  // 300 ms is far beyond the default timeout; with that, the Esc and the four characters after it
  // would have become five keys.
  decoder.feed("[?1u", start + 300ms);
  // The bytes are used up, yet poll has nothing to return, because an answer is not a key.
  EXPECT_EQ(decoder.poll(start + 1s), std::nullopt);
  EXPECT_EQ(take_replies(decoder), std::vector<reply>{keyboard_flags(1)});
}

TEST(key_decoder, a_break_key_is_seen_without_taking_a_key) {
  for (const std::string bytes : {"ab\x03", "a\x1b[99;5u", "\x1b[57362;5u"}) {
    key_decoder decoder;
    decoder.feed(bytes, start);
    // Nothing has been polled, so the break is found behind the keys that wait before it, such as
    // a and b in the first string, and in all three forms: control byte, Ctrl-C sequence and
    // Ctrl-Break.
    EXPECT_TRUE(decoder.holds_break()) << bytes;
  }
  key_decoder decoder;
  // The literal is in two parts because c is a hexadecimal digit and would otherwise be read as
  // part of the \xA5 escape.
  decoder.feed("\xE2\x99\xA5"
               "c",
               start);  // a pasted heart is no break
  EXPECT_FALSE(decoder.holds_break());
}

TEST(key_decoder, a_lone_esc_is_the_esc_key_once_its_timeout_passed) {
  key_decoder decoder;
  decoder.feed("\x1b", start);
  // At this moment the Esc may still be the start of a sequence, so it is held back.
  EXPECT_EQ(decoder.poll(start), std::nullopt);
  // Asserted, not just expected, because the 49 ms and 50 ms below make sense only with this
  // deadline.
  ASSERT_EQ(decoder.next_deadline(), start + key_decoder::default_escape_timeout);
  EXPECT_EQ(decoder.poll(start + 49ms), std::nullopt);
  // An empty poll does not mean that the decoder is idle: the Esc is still inside and will become
  // a key without further input.
  EXPECT_TRUE(decoder.holds_input());
  // The deadline itself counts as passed: 49 ms is too early and 50 ms is enough.
  EXPECT_EQ(decoder.poll(start + 50ms), ch(27));
  EXPECT_EQ(decoder.next_deadline(), std::nullopt);
  EXPECT_FALSE(decoder.holds_input());
}

TEST(key_decoder, an_esc_sequence_split_within_the_timeout_is_one_key) {
  key_decoder decoder;
  decoder.feed("\x1b", start);
  // This byte moves the deadline from 50 ms to 70 ms, which is why the poll at 60 ms finds nothing
  // yet.
  decoder.feed("[", start + 20ms);
  EXPECT_EQ(decoder.poll(start + 60ms), std::nullopt) << "the deadline moves with each byte";
  decoder.feed("1;5C", start + 60ms);
  EXPECT_EQ(decoder.poll(start + 60ms), ex(extended_key::ctrl_right));
}

TEST(key_decoder, bytes_after_the_timeout_start_afresh) {
  key_decoder decoder;
  decoder.feed("\x1b", start);
  // The Esc expired at 50 ms, so feed has to notice that by itself before it adds the new bytes;
  // joined, the three would be the Up key.
  decoder.feed("[A", start + 80ms);  // nobody polled in between
  std::vector<key> keys;
  while (auto k = decoder.poll(start + 80ms)) keys.push_back(*k);
  EXPECT_EQ(keys, (std::vector<key>{ch(27), ch('['), ch('A')})) << describe(keys);
}

TEST(key_decoder, esc_bracket_or_esc_o_alone_is_alt_with_that_character) {
  // The bracket opens a longer sequence, so this result appears only when the timeout ends the
  // wait; decode polls late enough for that.
  EXPECT_EQ(decode("\x1b["), std::vector<key>{alt('[')});
  EXPECT_EQ(decode("\x1bO"), std::vector<key>{alt('O')});
  EXPECT_EQ(decode("\x1b\x1b"), std::vector<key>{alt(27)});
  // Once a parameter has followed the bracket, the remains count as one unknown key, not as Alt-[
  // with the characters 1 and ; after it.
  EXPECT_EQ(decode("\x1b[1;"), std::vector<key>{other});
  // Two of the three bytes of a character make one key here, since they were a valid beginning;
  // the surrogate in the table gives a key for each byte.
  EXPECT_EQ(decode("\xE2\x96"), std::vector<key>{other});
}

// Where the terminal sends Alt in a form of its own, an Esc that a key
// follows at once is Esc, then that key; sequences stay sequences.
TEST(key_decoder, esc_then_a_key_at_once_is_two_keys_where_alt_has_its_own_form) {
  // clang-format off
  const struct {
    std::string bytes;
    std::vector<key> keys;
  } cases[] = {
      {"\x1b" "c", {ch(27), ch('c')}},
      {"\x1b\x1b", {ch(27), ch(27)}},
      {"\x1b\xC3\xA9", {ch(27), ch(130)}},
      {"\x1b[", {ch(27), ch('[')}},
      {"\x1b[D\x1bOA\x1b[27u", {ex(extended_key::left), ex(extended_key::up), ch(27)}},
  };
  // clang-format on
  for (const auto& c : cases) {
    key_decoder decoder;
    // By default the first case would be alt('c') and the second alt(27). The last case shows that
    // the setting leaves complete sequences alone, whether they start with "\x1b[" or "\x1bO".
    decoder.set_escape_prefix_is_alt(false);
    decoder.feed(c.bytes, start);
    std::vector<key> keys;
    while (auto k = decoder.poll(start + 1s)) keys.push_back(*k);
    // Every case starts with an Esc; leaving it out keeps the message from starting a control
    // sequence in the terminal that shows it.
    EXPECT_EQ(keys, c.keys) << c.bytes.substr(1);
  }
}

TEST(key_decoder, reset_forgets_keys_and_a_partial_sequence) {
  key_decoder decoder;
  // Leaves two finished keys and the open sequence "\x1b[1" in the decoder, so reset has both
  // kinds of state to drop.
  decoder.feed("ab\x1b[1", start);
  decoder.reset();
  EXPECT_FALSE(decoder.holds_input());
  // Had the open sequence survived, this byte would complete "\x1b[1~", the Home key; had the keys
  // survived, the poll would return a.
  decoder.feed("~", start);
  EXPECT_EQ(decoder.poll(start + 1s), ch('~'));
}

}  // namespace
}  // namespace tarvik
