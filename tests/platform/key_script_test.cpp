/*
 * Checks the parser that turns a key script into a list of events: keys, snaps and printer states.
 * Cases with valid text go through a helper that reports the parser's message on failure; cases
 * with bad text call the parser directly, because the message is what they check. Key codes are
 * signed: ASCII and control keys are positive, function and cursor keys negative, and a character
 * above 127 arrives as its code page byte minus 256, so it can collide with a key.
 */
#include <gtest/gtest.h>

#include "platform/key_script.h"

namespace {

// A failed parse is reported but does not stop the caller, so callers assert the number of events
// before indexing.
std::vector<ScriptEvent> parse_ok(const std::string& text) {
  std::vector<ScriptEvent> events;
  std::string error;
  EXPECT_TRUE(parse_key_script(text, &events, &error)) << error;
  return events;
}

TEST(KeyScriptTest, NamedKeys) {
  // Shifted keys run on from -84, so Shift-F10 is -84 - 9 = -93. <K:n> gives the number itself,
  // negative or not.
  struct Case {
    const char* token;
    KeyCode code;
  } cases[] = {{"<ESC>", 27},    {"<RET>", 13},    {"<TAB>", 9},      {"<STAB>", -15},  {"<BS>", 8},
               {"<SPACE>", 32},  {"<F1>", -59},    {"<F10>", -68},    {"<SF1>", -84},   {"<SF9>", -92},
               {"<SF10>", -93},  {"<UP>", -72},    {"<DOWN>", -80},   {"<LEFT>", -75},  {"<RIGHT>", -77},
               {"<HOME>", -71},  {"<END>", -79},   {"<PGUP>", -73},   {"<PGDN>", -81},  {"<INS>", -82},
               {"<DEL>", -83},   {"<CHOME>", -119}, {"<C-A>", 1},     {"<C-Z>", 26},    {"<K:-126>", -126},
               {"<K:65>", 65}};
  for (const Case& c : cases) {
    auto events = parse_ok(c.token);
    ASSERT_EQ(events.size(), 1u) << c.token;
    EXPECT_EQ(events[0].kind, ScriptEvent::key);
    EXPECT_EQ(events[0].code, c.code) << c.token;
  }
}

TEST(KeyScriptTest, StringsCommentsMarksSnapsAndPrinters) {
  // A "~" marks the whole token after it, so both characters of "bc" are typed ahead. "#" starts a
  // comment even right after a token, but inside quotes it is a character.
  auto events = parse_ok("\"a\\\"\\\\\" # comment \"ignored\"\n ~\"bc\" <SNAP> <LPT2:08> ~<ESC> \"#\" \"\xC3\xA9\""
                         "<RET># at once");
  // Three characters, two more, the snap, the printer state, ESC, "#", the accented letter and RET
  // make 11.
  ASSERT_EQ(events.size(), 11u);
  EXPECT_EQ(events[0].code, 'a');
  EXPECT_EQ(events[1].code, '"');
  EXPECT_EQ(events[2].code, '\\');
  EXPECT_FALSE(events[2].typed_ahead);
  EXPECT_TRUE(events[3].typed_ahead);
  EXPECT_TRUE(events[4].typed_ahead);
  EXPECT_EQ(events[5].kind, ScriptEvent::snap);
  EXPECT_EQ(events[6].kind, ScriptEvent::printer_status);
  EXPECT_EQ(events[6].port, 2);
  EXPECT_EQ(events[6].status, 8);
  EXPECT_TRUE(events[7].typed_ahead);
  EXPECT_EQ(events[7].code, 27);
  EXPECT_EQ(events[8].code, '#');
  EXPECT_EQ(events[9].code, 130 - 256);  // e acute in code page 437
  EXPECT_EQ(events[10].code, 13);
}

// In numbers, n-tilde is 164, and 164 - 256 = -92, the code of Shift-F9. Such characters are
// dropped without an error, and their neighbours are kept.
TEST(KeyScriptTest, CharactersThatWouldReadAsKeysAreNotTyped) {
  // e-diaeresis is code 137, which would arrive as Ctrl-Home (-119); n-tilde as Shift-F9.
  auto events = parse_ok("\"a\xC3\xAB\xC3\xB1" "b\"");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, 'a');
  EXPECT_EQ(events[1].code, 'b');
}

TEST(KeyScriptTest, UnknownTokensNameTokenAndLine) {
  // Lines count from 1. Control letters must be upper case, numbers must be in range, and "~" must
  // touch its token, so a blank after it makes it unknown.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"<ESC>\n<F11>", "unknown token <F11> on line 2"},
      {"\n\n<LPT5:90>", "unknown token <LPT5:90> on line 3"},
      {"RET", "unknown token RET on line 1"},
      {"<K:999>", "unknown token <K:999> on line 1"},
      {"\"open", "line 1"},
      {"<C-a>", "unknown token <C-a> on line 1"},
      {"<LPT1:-1>", "unknown token <LPT1:-1> on line 1"},
      {"~ <ESC>", "unknown token ~ on line 1"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(parse_key_script(c.text, &events, &error)) << c.text;
    // Looks for a part of the message, which lets the unclosed string be checked by its line
    // alone.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// A key file is outside input: what the message echoes of it must not drive
// the terminal, nor flood it.
TEST(KeyScriptTest, MessagesShowOffendingBytesEscapedAndCut) {
  using namespace std::string_literals;
  // Bytes outside printable ASCII appear as \xNN. A long token is cut after 40 characters: "<" and
  // 39 of the ten million letters, then "...". The s suffix keeps the zero byte in the text, which
  // a plain literal would end at.
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"\x1B]0;owned\x07", "unknown token \\x1B]0;owned\\x07 on line 1"},
      {"<\x1B[2J>", "unknown token <\\x1B[2J> on line 1"},
      {"a\0b"s, "unknown token a\\x00b on line 1"},
      {"\xC3\xA9t\xC3\xA9", "unknown token \\xC3\\xA9t\\xC3\\xA9 on line 1"},
      {"<" + std::string(10'000'000, 'A') + ">", "unknown token <" + std::string(39, 'A') + "... on line 1"},
      // A lead byte does not take the closing quote with it.
      {"\"a\xC3\" <ESC>", "unknown token \"(invalid UTF-8) on line 1"},
      {"\"\x80\"", "unknown token \"(invalid UTF-8) on line 1"},
      {"\"\xC0\xA1\"", "unknown token \"(invalid UTF-8) on line 1"},   // overlong '!'
      {"\"\xED\xA0\x80\"", "unknown token \"(invalid UTF-8) on line 1"},  // a surrogate
      {"\"\xE2\x82\"", "unknown token \"(invalid UTF-8) on line 1"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptEvent> events;
    std::string error;
    EXPECT_FALSE(parse_key_script(c.text, &events, &error)) << printable_text(c.text);
    // Compares the whole message, so a stray raw byte or a missing cut fails too.
    EXPECT_EQ(error, c.error);
  }
}

TEST(KeyScriptTest, ByteOrderMarkAtTheStartIsSkipped) {
  auto events = parse_ok("\xEF\xBB\xBF<ESC> \"a\"");
  // The mark itself makes no event; only ESC and the letter count.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].code, 27);
  // Anywhere else it is no token.
  std::vector<ScriptEvent> more;
  std::string error;
  EXPECT_FALSE(parse_key_script("<ESC> \xEF\xBB\xBF", &more, &error));
}

}  // namespace
