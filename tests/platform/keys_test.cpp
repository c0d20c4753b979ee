#include "platform/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminfo_keys.h"

namespace {

// Bytes in bursts, as a terminal sends them: within a burst every byte is
// there at once; between bursts lies a pause longer than any timeout, so a
// timed read at the end of a burst gets nothing.
class Bursts {
public:
  explicit Bursts(std::vector<std::string> bursts) : bursts_(std::move(bursts)) {}

  int read(int timeout_ms) {
    while (burst_ < bursts_.size() && at_ >= bursts_[burst_].size()) {
      ++burst_;
      at_ = 0;
      if (timeout_ms >= 0) return -1;
    }
    if (burst_ >= bursts_.size()) return -1;
    return static_cast<unsigned char>(bursts_[burst_][at_++]);
  }

  bool done() const {
    for (size_t b = burst_; b < bursts_.size(); ++b) {
      if ((b == burst_ ? at_ : 0) < bursts_[b].size()) return false;
    }
    return true;
  }

private:
  std::vector<std::string> bursts_;
  size_t burst_ = 0;
  size_t at_ = 0;
};

// Every decode until the bytes run out; k_no_key marks bytes that made no key.
std::vector<KeyCode> decode_all(std::vector<std::string> bursts, const KeyDecoder& decoder = {}) {
  Bursts bytes(std::move(bursts));
  KeyByteSource in([&](int timeout_ms) { return bytes.read(timeout_ms); });
  std::vector<KeyCode> keys;
  while (!bytes.done() || in.has_put_back()) {
    keys.push_back(decode_key(decoder, in));
    if (keys.size() > 100) break;
  }
  return keys;
}

struct Case {
  const char* bytes;
  KeyCode key;
};

void expect_each(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(decode_all({c.bytes}), std::vector<KeyCode>{c.key}) << "bytes: " << testing::PrintToString(c.bytes);
  }
}

TEST(DecodeKey, XtermAndTmuxForms) {
  expect_each({
      {"\x1bOP", -59},       {"\x1bOQ", -60},       {"\x1bOR", -61},       {"\x1bOS", -62},
      {"\x1b[15~", -63},     {"\x1b[17~", -64},     {"\x1b[18~", -65},     {"\x1b[19~", -66},
      {"\x1b[20~", -67},     {"\x1b[21~", -68},     {"\x1b[20;2~", -92},   {"\x1b[21;2~", -93},
      {"\x1b[1~", -71},      {"\x1b[4~", -79},      {"\x1b[1;5H", -119},   {"\x1b[Z", -15},
      {"\x1b[2~", -82},      {"\x1b[3~", -83},      {"\x1b[5~", -73},      {"\x1b[6~", -81},
      {"\x1b[A", -72},       {"\x1b[B", -80},       {"\x1b[C", -77},       {"\x1b[D", -75},
      {"\x1bOA", -72},       {"\x1bOB", -80},       {"\x1bOC", -77},       {"\x1bOD", -75},
      {"\x1b[H", -71},       {"\x1b[F", -79},       {"\x1bOH", -71},       {"\x1bOF", -79},
  });
}

TEST(DecodeKey, XtermModifiers) {
  expect_each({
      // Shift-F9 and Shift-F10; Shift-F1 ... Shift-F8 would arrive as the
      // codes of typed characters (¼, ½, ...) and are dropped.
      {"\x1b[20;2~", -92}, {"\x1b[21;2~", -93},
      {"\x1b[1;2P", k_no_key}, {"\x1b[1;2S", k_no_key}, {"\x1b[15;2~", k_no_key}, {"\x1b[19;2~", k_no_key},
      {"\x1bO2P", k_no_key},  // older xterm
      // Ctrl-Home is the one modified grey key the program uses.
      {"\x1b[1;5H", -119}, {"\x1b[5H", -119},
      // Ctrl and Alt with function and grey keys would arrive as the codes
      // of typed characters (Ctrl-F1 as ó, Ctrl-Left as ì): dropped.
      {"\x1b[1;5P", k_no_key}, {"\x1b[21;5~", k_no_key}, {"\x1b[1;3P", k_no_key}, {"\x1b[21;3~", k_no_key},
      {"\x1b[1;5F", k_no_key}, {"\x1b[1;5D", k_no_key}, {"\x1b[1;5C", k_no_key}, {"\x1b[6;5~", k_no_key},
      // Shift leaves a grey key as it is.
      {"\x1b[1;2A", -72}, {"\x1b[1;2H", -71}, {"\x1b[3;2~", -83},
      // No PC code: dropped.
      {"\x1b[1;5A", k_no_key}, {"\x1b[5;5~", k_no_key}, {"\x1b[1;3H", k_no_key},
      {"\x1b[1;6P", k_no_key}, {"\x1b[1;9P", k_no_key}, {"\x1b[1;99P", k_no_key},
  });
}

TEST(DecodeKey, LinuxConsoleAndRxvtForms) {
  expect_each({
      {"\x1b[[A", -59}, {"\x1b[[B", -60}, {"\x1b[[C", -61}, {"\x1b[[D", -62}, {"\x1b[[E", -63},
      {"\x1b[1~", -71}, {"\x1b[4~", -79}, {"\x1b\t", -15},
      // The Linux console's default keymap gives Shift-F3 ... Shift-F10 as
      // F13 ... F20 (only Shift-F9 and Shift-F10 are used); Shift-F1 and
      // Shift-F2 come as F11 and F12, dropped.
      {"\x1b[25~", k_no_key}, {"\x1b[32~", k_no_key}, {"\x1b[33~", -92}, {"\x1b[34~", -93},
      {"\x1b[23~", k_no_key}, {"\x1b[24~", k_no_key},
      // rxvt.
      {"\x1b[11~", -59}, {"\x1b[14~", -62}, {"\x1b[7~", -71}, {"\x1b[8~", -79},
      {"\x1b[7^", -119}, {"\x1b[2$", -82}, {"\x1b[a", -72}, {"\x1bOd", k_no_key}, {"\x1bOc", k_no_key},
      // The keypad in application mode (Num Lock off).
      {"\x1bOM", 13}, {"\x1bOw", -71}, {"\x1bOy", -73}, {"\x1bOp", -82}, {"\x1bOn", -83},
      {"\x1bOu", k_no_key}, {"\x1bOk", '+'},
  });
}

TEST(DecodeKey, SequencesWithoutAKeyAreConsumed) {
  expect_each({
      {"\x1b[E", k_no_key},          // keypad 5
      {"\x1b[G", k_no_key},          // the Linux console's keypad 5
      {"\x1b[M !!", k_no_key},       // X10 mouse report
      {"\x1b[<0;10;5M", k_no_key},   // SGR mouse report
      {"\x1b[200~", k_no_key},       // bracketed paste
      {"\x1b[I", k_no_key},          // focus in
      {"\x1b[99;99;99;99q", k_no_key},
  });
  EXPECT_EQ(decode_all({"\x1b[" + std::string(60, '1') + "~x"}).back(), 'x');
}

TEST(DecodeKey, ControlAndPrintableBytes) {
  expect_each({
      {"\r", 13}, {"\n", 13}, {"\x7f", 8}, {"\b", 8}, {"\t", 9},
      {"\x01", 1}, {"\x03", 3}, {"\x11", 17}, {"\x13", 19}, {"\x1a", 26}, {"\x1c", 28},
      {" ", 32}, {"a", 'a'}, {"Z", 'Z'}, {"~", '~'},
  });
  EXPECT_EQ(decode_all({std::string(1, '\0')}), std::vector<KeyCode>{-3});
}

TEST(DecodeKey, EscapeAloneAndAlt) {
  EXPECT_EQ(decode_all({"\x1b"}), std::vector<KeyCode>{27});
  // ESC, a pause, then more: the ESC key, then the rest as typed.
  EXPECT_EQ(decode_all({"\x1b", "[A"}), (std::vector<KeyCode>{27, '[', 'A'}));
  EXPECT_EQ(decode_all({"\x1b", "x"}), (std::vector<KeyCode>{27, 'x'}));
  EXPECT_EQ(decode_all({"\x1b\x1b"}), (std::vector<KeyCode>{27, 27}));
  EXPECT_EQ(decode_all({"\x1b\x1b[A"}), (std::vector<KeyCode>{27, -72}));
  // ESC with a digit at once is Alt and the digit: Alt-1 ... Alt-0 are
  // F1 ... F10. Alt with a letter would be the code of a typed Greek or
  // line character (Alt-A of Γ): dropped.
  expect_each({{"\x1b" "1", -59}, {"\x1b" "2", -60}, {"\x1b" "9", -67}, {"\x1b" "0", -68},
               {"\x1bx", k_no_key}, {"\x1b" "A", k_no_key}, {"\x1bq", k_no_key}, {"\x1bO", k_no_key},
               {"\x1b\r", k_no_key}, {"\x1b\xc3\xa9", k_no_key}});
  // A digit after the ESC time is a digit.
  EXPECT_EQ(decode_all({"\x1b", "0"}), (std::vector<KeyCode>{27, '0'}));
}

TEST(DecodeKey, PartialSequences) {
  // A sequence cut short by a pause is dropped; what follows the pause is new.
  EXPECT_EQ(decode_all({"\x1b[1;", "A"}), (std::vector<KeyCode>{k_no_key, 'A'}));
  EXPECT_EQ(decode_all({"\x1b[", "A"}), (std::vector<KeyCode>{k_no_key, 'A'}));
  EXPECT_EQ(decode_all({"\x1b[[", "A"}), (std::vector<KeyCode>{k_no_key, 'A'}));
  EXPECT_EQ(decode_all({"\x1bO", "P"}), (std::vector<KeyCode>{k_no_key, 'P'}));
  // A byte that cannot belong to a sequence starts the next key.
  EXPECT_EQ(decode_all({"\x1b[1\r"}), (std::vector<KeyCode>{k_no_key, 13}));
  EXPECT_EQ(decode_all({"\x1b[1\x1b[B"}), (std::vector<KeyCode>{k_no_key, -80}));
  // Sequences back to back.
  EXPECT_EQ(decode_all({"\x1bOP\x1b[21;2~\x1b[A" "a"}), (std::vector<KeyCode>{-59, -93, -72, 'a'}));
}

TEST(DecodeKey, Utf8Characters) {
  expect_each({
      {"\xc3\xa9", 130 - 256},       // é
      {"\xc3\x87", 128 - 256},       // Ç
      {"\xc3\x9c", 154 - 256},       // Ü
      {"\xc2\xa3", 156 - 256},       // £
      {"\xce\xb1", 224 - 256},       // α
      {"\xe2\x82\xac", k_no_key},    // € is not in code page 437
      {"\xe2\x98\xba", k_no_key},    // ☺ is, but as code 1 (Ctrl-A)
      {"\xf0\x9f\x98\x80", k_no_key},
      // Would read as Ctrl-Home, Shift-F9, Shift-F10, F2 and Del.
      {"\xc3\xab", k_no_key}, {"\xc3\xb1", k_no_key}, {"\xc3\xba", k_no_key},
      {"\xe2\x94\x80", k_no_key}, {"\xc2\xa1", k_no_key},
      // Not UTF-8: stray continuation, overlong forms, a surrogate.
      {"\xa9", k_no_key}, {"\xff", k_no_key}, {"\xe0\x80\x80", k_no_key}, {"\xed\xa0\x80", k_no_key},
  });
  EXPECT_EQ(decode_all({"\xc3\xa9" "a"}), (std::vector<KeyCode>{-126, 'a'}));
  EXPECT_EQ(decode_all({"\xc3" "a"}), (std::vector<KeyCode>{k_no_key, 'a'}));
  EXPECT_EQ(decode_all({"\xc3", "\xa9"}), (std::vector<KeyCode>{k_no_key, k_no_key}));
  EXPECT_EQ(decode_all({"\xc0\x80"}), (std::vector<KeyCode>{k_no_key, k_no_key}));
}

TEST(DecodeKey, TerminfoTableFillsGapsOnly) {
  KeyDecoder decoder;
  decoder.terminfo_keys = {{"\x1b[99z", -63}, {"\x1bOz", -64}, {"\x1b[A", -80}};
  EXPECT_EQ(decode_all({"\x1b[99z"}, decoder), std::vector<KeyCode>{-63});
  EXPECT_EQ(decode_all({"\x1bOz"}, decoder), std::vector<KeyCode>{-64});
  EXPECT_EQ(decode_all({"\x1b[A"}, decoder), std::vector<KeyCode>{-72});
  EXPECT_EQ(decode_all({"\x1b[99", "z"}, decoder), (std::vector<KeyCode>{k_no_key, 'z'}));
}

TEST(KeyForCapability, Names) {
  const std::vector<std::pair<const char*, KeyCode>> cases = {
      {"kf1", -59},   {"kf10", -68}, {"kf13", k_no_key},  {"kf22", -93},  {"kf25", k_no_key},
      {"kf49", k_no_key}, {"khome", -71}, {"kend", -79}, {"kHOM5", -119}, {"kcbt", -15},
      {"kbs", 8},     {"kich1", -82}, {"knp", -81},
  };
  for (const auto& [name, code] : cases) {
    KeyCode k = 0;
    EXPECT_TRUE(key_for_capability(name, &k)) << name;
    EXPECT_EQ(k, code) << name;
  }
  KeyCode k = 0;
  EXPECT_FALSE(key_for_capability("kf11", &k));
  EXPECT_FALSE(key_for_capability("kmous", &k));
}

// The terminfo entries of the terminals tried: every key they list that the
// program has a code for decodes to that code, with or without the table.
TEST(DecodeKey, TerminfoEntriesDecode) {
  int loaded = 0;
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "linux",
                           "rxvt-unicode-256color"}) {
    std::vector<KeySequence> listed;
    if (!terminfo_key_sequences(term, &listed)) continue;
    ++loaded;
    EXPECT_GE(listed.size(), 14u) << term;
    const bool f11_is_shift_f1 = std::string(term) == "linux" || std::string(term).rfind("rxvt", 0) == 0;
    KeyDecoder with_table;
    with_table.terminfo_keys = listed;
    for (const KeySequence& s : listed) {
      // These number Shift-F3 as F13; LinuxConsoleAndRxvtForms covers them.
      if (f11_is_shift_f1 && (s.code == k_no_key || (s.code <= -84 && s.code >= -93))) continue;
      EXPECT_EQ(decode_all({s.bytes}), std::vector<KeyCode>{s.code})
          << term << " " << testing::PrintToString(s.bytes);
      EXPECT_EQ(decode_all({s.bytes}, with_table), std::vector<KeyCode>{s.code}) << term;
    }
  }
  if (loaded == 0) GTEST_SKIP() << "no terminfo entries installed";
}

}  // namespace
