// Decoding the bytes a terminal sends into the PC's key codes. The decoder is
// a pure function over a byte source, so it needs no terminal to be tested.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

// Returned when the bytes read make no key the program knows (they are
// consumed) or no byte came at all. No real key has code 0.
constexpr KeyCode k_no_key = 0;

// The terminal's bytes with pushback. The reader gives the next byte, or -1
// when none came within timeout_ms; a negative timeout waits without limit.
class KeyByteSource {
public:
  using Reader = std::function<int(int timeout_ms)>;
  explicit KeyByteSource(Reader reader) : reader_(std::move(reader)) {}

  int next(int timeout_ms);
  int peek(int timeout_ms);
  // The last byte put back is the first one read again.
  void put_back(uint8_t b) { back_.push_back(b); }
  bool has_put_back() const { return !back_.empty(); }

private:
  Reader reader_;
  std::vector<uint8_t> back_;
};

// A terminal-specific sequence learned from terminfo.
struct KeySequence {
  std::string bytes;
  KeyCode code = k_no_key;
};

struct KeyDecoder {
  // How long an ESC waits for a sequence to follow before it counts as the
  // ESC key. Short, because ESC must answer at once.
  int escape_ms = 25;
  // How long the rest of a sequence that has begun may take to arrive.
  int sequence_ms = 100;
  // Tried for escape sequences that none of the built-in forms matches.
  std::vector<KeySequence> terminfo_keys;
};

// The key a typed character of code page 437 code c gives: c - 256 for
// 128-255, or k_no_key when that code would read as one of the program's keys.
KeyCode typed_character_key(int c);

// Reads one key from in. Its first byte is read with no time limit (the
// reader decides); a sequence that stops short is dropped as k_no_key.
KeyCode decode_key(const KeyDecoder& decoder, KeyByteSource& in);

// The key a terminfo key capability (kf1, khome, kHOM5, kcbt, ...) stands for
// on xterm-like terminals, or false for a capability this program has no key
// for. kf13-kf22 are taken as Shift-F1 to Shift-F10, as xterm numbers them.
bool key_for_capability(std::string_view name, KeyCode* code);
// Every capability name key_for_capability knows.
const std::vector<std::string_view>& key_capability_names();
