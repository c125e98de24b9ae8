// An arbitrary byte stream through the key decoder, in chunks that arrive
// after arbitrary pauses (around the Esc timeout mostly), polled now and then
// and reset now and then. Every key is a key the PC keyboard has; no key comes
// without bytes; how the bytes were chunked and when they were polled changes
// nothing, nor do the terminal's answers to queries, which come out apart
// and alike however chunked; a glyph key is always a control code; a partial
// sequence is settled at its deadline, and after a long quiet time nothing is
// held. Without Esc and without bytes from 0x80, every byte is its own
// character key.
//
// Each chunk is a header byte (low nibble: length 0-15, high nibble: the
// pause before it) and its bytes; the header 0xFF resets the decoder.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "fakes/key_text.h"
#include "fuzz_check.h"
#include "support/platform/terminal/key_decoder.h"

namespace tarvik::fuzz {
namespace {

using namespace std::chrono_literals;
using time_point = key_decoder::clock::time_point;
using milliseconds = std::chrono::milliseconds;

constexpr milliseconds pauses[16] = {0ms,  0ms,  1ms,  10ms,  25ms,  40ms,  49ms,   50ms,
                                     51ms, 60ms, 99ms, 100ms, 101ms, 500ms, 5000ms, 49ms};

void check_key(const key& k) {
  if (k.kind == key_kind::character || k.kind == key_kind::glyph) {
    if (k.extended != extended_key::none) {
      fail("a character key with an extended part " + testing::key_text(k));
    }
    if (k.kind == key_kind::glyph && k.code >= 32 && k.code != 127) {
      fail("a glyph key that is no control code " + testing::key_text(k));
    }
    return;
  }
  if (k.kind == key_kind::ctrl_break) {
    if (k.code != 0 || k.extended != extended_key::none)
      fail("an odd Ctrl-Break " + testing::key_text(k));
    return;
  }
  if (k.kind != key_kind::extended) {
    fail("a key of a kind the decoder never makes " + testing::key_text(k));
  }
  if (k.extended <= extended_key::none || k.extended > extended_key::other) {
    fail("an unknown extended key " + testing::key_text(k));
  }
  if (k.extended != extended_key::alt && k.code != 0) {
    fail("an extended key with a code " + testing::key_text(k));
  }
}

// Keys taken out of a decoder, checked one by one.
void drain(key_decoder& decoder, time_point now, std::vector<key>& keys, int at_most = -1) {
  while (at_most-- != 0) {
    const auto k = decoder.poll(now);
    if (!k) return;
    check_key(*k);
    keys.push_back(*k);
  }
}

void require_same(const std::vector<key>& a, const std::vector<key>& b, const char* when) {
  if (a == b) return;
  std::string text = std::string("chunked and byte-wise decoding differ ") + when + ":";
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    text += "\n  " + (i < a.size() ? testing::key_text(a[i]) : "-") + "  " +
            (i < b.size() ? testing::key_text(b[i]) : "-");
  }
  fail(text);
}

void take_replies(key_decoder& decoder, std::vector<terminal_reply>& replies) {
  while (const auto reply = decoder.take_reply()) replies.push_back(*reply);
}

void run(byte_reader& input) {
  key_decoder chunked;   // fed in chunks, polled as the input says
  key_decoder bytewise;  // fed one byte at a time, polled only when it must be
  std::vector<key> chunked_keys, bytewise_keys;
  std::vector<terminal_reply> chunked_replies, bytewise_replies;
  std::string all_bytes;
  time_point now{};
  if (chunked.poll(now) || chunked.holds_input() || chunked.next_deadline()) {
    fail("a fresh decoder holds something");
  }

  while (!input.empty()) {
    const std::uint8_t header = input.byte();
    if (header == 0xFF) {
      drain(chunked, now, chunked_keys);
      drain(bytewise, now, bytewise_keys);
      require_same(chunked_keys, bytewise_keys, "before a reset");
      take_replies(chunked, chunked_replies);
      take_replies(bytewise, bytewise_replies);
      if (chunked_replies != bytewise_replies) fail("chunked and byte-wise answers differ");
      chunked.reset();
      bytewise.reset();
      if (chunked.holds_input() || chunked.next_deadline() || chunked.poll(now) ||
          chunked.take_reply()) {
        fail("a reset decoder holds something");
      }
      continue;
    }
    now += pauses[header >> 4];
    const std::string_view bytes = input.take(header & 0x0F);
    all_bytes += bytes;
    chunked.feed(bytes, now);
    for (char byte : bytes) bytewise.feed(std::string_view(&byte, 1), now);
    if (!bytes.empty() && chunked.next_deadline() &&
        *chunked.next_deadline() != now + key_decoder::default_escape_timeout) {
      fail("the deadline is not the timeout after the last byte");
    }
    // Polling now and then: one key after odd headers, all after even ones.
    drain(chunked, now, chunked_keys, (header & 1) ? 1 : -1);
    if (header & 2) take_replies(chunked, chunked_replies);
    if (chunked_keys.size() > all_bytes.size()) fail("more keys than bytes");
  }

  // At its deadline a partial sequence is settled; after that nothing waits.
  if (const auto deadline = chunked.next_deadline()) {
    drain(chunked, *deadline, chunked_keys);
    if (chunked.holds_input()) fail("a partial sequence outlives its deadline");
  }
  now += 1h;
  drain(chunked, now, chunked_keys);
  drain(bytewise, now, bytewise_keys);
  if (chunked.holds_input() || chunked.next_deadline() || bytewise.holds_input()) {
    fail("a decoder holds something after a quiet hour");
  }
  require_same(chunked_keys, bytewise_keys, "at the end");
  take_replies(chunked, chunked_replies);
  take_replies(bytewise, bytewise_replies);
  if (chunked_replies != bytewise_replies) fail("chunked and byte-wise answers differ at the end");
  // Every answer takes at least four bytes (ESC [ ? and its final byte).
  if ((chunked_keys.size() + 4 * chunked_replies.size()) > all_bytes.size()) {
    fail("more keys and answers than bytes");
  }
}

// Plain bytes: no Esc, nothing from 0x80. Each byte is a character (DEL is Backspace).
void check_plain(std::string_view bytes) {
  for (char c : bytes) {
    if (c == 0x1B || static_cast<unsigned char>(c) >= 0x80) return;
  }
  key_decoder decoder;
  decoder.feed(bytes, time_point{});
  std::vector<key> keys;
  drain(decoder, time_point{}, keys);
  if (keys.size() != bytes.size()) fail("plain bytes do not give one key each");
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t code = bytes[i] == 0x7F ? 8 : static_cast<std::uint8_t>(bytes[i]);
    if (!(keys[i] == key::character(code))) {
      fail("plain byte decoded as " + testing::key_text(keys[i]));
    }
  }
}

}  // namespace
}  // namespace tarvik::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvik::fuzz::byte_reader input(data, size);
  tarvik::fuzz::run(input);
  tarvik::fuzz::check_plain(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
