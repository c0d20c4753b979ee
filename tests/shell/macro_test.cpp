#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/macro.h"
#include "shell/messages.h"
#include "shell/screen.h"
#include "shell/shell_state.h"
#include "tests/shell/headless_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class MacroTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = headless_dir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
    fs::current_path(dir_);
    settings = default_settings();
    start_options = StartOptions{};
  }
  void TearDown() override {
    // A test that failed half-way must not leave a macro running for the next.
    macro_recording = macro_playing = false;
  }
  // A macro file: the mark, the keys, then left-overs up to whole blocks.
  static std::string macro_bytes(const std::string& keys, size_t length) {
    std::string bytes = std::string(1, '\x14') + keys;
    bytes.resize(length, '\0');
    return bytes;
  }
  fs::path dir_;
};

TEST_F(MacroTest, RecordingLThenShiftF9GivesOneBlock) {
  ASSERT_TRUE(start_headless("\"m1\" <RET> \"L\" <SF9> \"z\""));
  toggle_recording();
  ASSERT_TRUE(macro_recording);
  EXPECT_EQ(read_key(), 'L');
  EXPECT_EQ(read_key(), 'z');  // Shift-F9 ended the recording; the keyboard answers again
  EXPECT_FALSE(macro_recording);
  const std::string bytes = read_bytes(dir_ / "M1.CMD");
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes.substr(0, 3), std::string("\x14L\xA4"));
}

TEST_F(MacroTest, PlaybackThenKeyboard) {
  write_bytes(dir_ / "M2.CMD", macro_bytes("ab\xA4", 256));
  ASSERT_TRUE(start_headless("\"k\""));
  start_playback("M2");
  ASSERT_TRUE(macro_playing);
  EXPECT_EQ(read_key(), 'a');
  EXPECT_EQ(read_key(), 'b');
  EXPECT_EQ(read_key(), 'k');
  EXPECT_FALSE(macro_playing);
}

TEST_F(MacroTest, ExtendedKeysInEightBitForm) {
  write_bytes(dir_ / "EXT.CMD", macro_bytes("\xB0\xB1\x82\xA4", 256));
  ASSERT_TRUE(start_headless("\"k\""));
  start_playback("EXT");
  EXPECT_EQ(read_key(), key::down);
  EXPECT_EQ(read_key(), key::end);
  EXPECT_EQ(read_key(), -126);
  EXPECT_EQ(read_key(), 'k');
}

TEST_F(MacroTest, RecordingAcrossBlocksPlaysBackTheSameKeys) {
  std::string typed;
  for (int i = 0; i < 600; ++i) typed += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(start_headless("\"big\" <RET> \"" + typed + "\" <SF9> \"z\""));
  toggle_recording();
  for (char c : typed) ASSERT_EQ(read_key(), c);
  EXPECT_EQ(read_key(), 'z');
  const std::string bytes = read_bytes(dir_ / "BIG.CMD");
  ASSERT_EQ(bytes.size(), 768u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[601]), 0xA4);

  ASSERT_TRUE(start_headless("\"k\""));
  start_playback("BIG");
  for (char c : typed) ASSERT_EQ(read_key(), c);
  EXPECT_EQ(read_key(), 'k');
}

TEST_F(MacroTest, DelayMarkRecordedAndPlayed) {
  // The key that closes "Delay recorded" is stored after the mark.
  ASSERT_TRUE(start_headless("\"d\" <RET> <C-W> \"x\" \"a\" <SF9> \"z\""));
  toggle_recording();
  EXPECT_EQ(read_key(), 'a');
  EXPECT_EQ(read_key(), 'z');
  EXPECT_EQ(read_bytes(dir_ / "D.CMD").substr(0, 5), std::string("\x14\x17x" "a\xA4"));

  // On playback the stored key closes "Demo is waiting".
  ASSERT_TRUE(start_headless("\"k\""));
  start_playback("D");
  EXPECT_EQ(read_key(), 'a');
  EXPECT_EQ(read_key(), 'k');
}

TEST_F(MacroTest, PromptRequestRecordedAndAnswered) {
  // The response typed while recording is returned but not stored.
  ASSERT_TRUE(start_headless("\"p\" <RET> <C-P> \"q\" \"hi\" <RET> \"b\" <SF9> \"z\""));
  toggle_recording();
  EXPECT_EQ(read_key(), 'h');
  EXPECT_EQ(read_key(), 'i');
  EXPECT_EQ(read_key(), key::ret);
  EXPECT_EQ(read_key(), 'b');
  EXPECT_EQ(read_key(), 'z');
  EXPECT_EQ(read_bytes(dir_ / "P.CMD").substr(0, 4), std::string("\x14\x10" "b\xA4"));

  // Played back: the keyboard answers until RETURN; End is ignored meanwhile.
  // Shift-F9 closing the box is an ordinary key there, not a recording's start.
  ASSERT_TRUE(start_headless("<SF9> \"y\" <END> \"o\" <RET> \"k\" \"xxxxx\""));
  start_playback("P");
  EXPECT_EQ(read_key(), 'y');
  EXPECT_EQ(read_key(), 'o');
  EXPECT_EQ(read_key(), key::ret);
  EXPECT_EQ(read_key(), 'b');
  EXPECT_EQ(read_key(), 'k');
  EXPECT_FALSE(macro_recording);
}

TEST_F(MacroTest, ShiftF10WhileRecordingIsStoredAndPassedOn) {
  ASSERT_TRUE(start_headless("\"t\" <RET> <SF10> <SF9> \"z\""));
  toggle_recording();
  EXPECT_EQ(read_key(), key::shift_f10);
  EXPECT_TRUE(macro_recording);
  EXPECT_EQ(read_key(), 'z');
  EXPECT_EQ(read_bytes(dir_ / "T.CMD").substr(0, 3), std::string("\x14\xA3\xA4"));
}

TEST_F(MacroTest, InvalidKeyStopsRecordingAndIsKept) {
  settings.error_beep = 1;
  ASSERT_TRUE(start_headless("\"e\" <RET> \"a\" <ESC> \"z\""));
  toggle_recording();
  EXPECT_EQ(read_key(), 'a');
  signal_error();  // the screen refuses the key; the box is closed from the keyboard
  EXPECT_FALSE(macro_recording);
  EXPECT_EQ(read_key(), 'z');
  const std::string bytes = read_bytes(dir_ / "E.CMD");
  ASSERT_EQ(bytes.size(), 256u);
  EXPECT_EQ(bytes.substr(0, 2), std::string("\x14" "a"));
}

TEST_F(MacroTest, DamagedFilesEndPlaybackCleanly) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string played;   // keys the playback delivers before the keyboard
    bool refused;         // "MACRO is not compatible with QNB Plus"
  } cases[] = {
      {"EMPTY", "", "", true},
      {"WRONG", std::string("\x13" "ab", 3), "", true},
      {"SHORT", std::string("\x14" "ab", 3), "ab", false},           // no end mark, not whole blocks
      {"NOEND", macro_bytes("abc", 256), std::string("abc") + std::string(252, '\0'), false},
      {"ODD", macro_bytes("", 300) .replace(1, 299, 299, 'x'), std::string(299, 'x'), false},
  };
  for (const Case& c : cases) {
    write_bytes(dir_ / (std::string(c.name) + ".CMD"), c.bytes);
    ASSERT_TRUE(start_headless("<ESC> \"k\""));
    start_playback(c.name);
    EXPECT_EQ(macro_playing, !c.refused) << c.name;
    for (char ch : c.played) ASSERT_EQ(read_key(), key_from_byte(static_cast<unsigned char>(ch))) << c.name;
    if (c.refused) EXPECT_EQ(read_key(), 'k') << c.name;  // ESC closed the message
    else EXPECT_EQ(read_key(), key::esc) << c.name;
    EXPECT_FALSE(macro_playing) << c.name;
  }
}

TEST_F(MacroTest, RefusedFileStopsTheRunningPlaybackWithAnError) {
  write_bytes(dir_ / "RUN.CMD", macro_bytes("ab\xA4", 256));
  write_bytes(dir_ / "BAD.CMD", std::string(256, '\x13'));
  ASSERT_TRUE(start_headless("<ESC> <ESC> \"k\""));
  start_playback("RUN");
  EXPECT_EQ(read_key(), 'a');
  // The refusal's box stops the running playback: "Cannot continue MACRO" over it.
  start_playback("BAD");
  EXPECT_FALSE(macro_playing);
  EXPECT_EQ(read_key(), 'k');
}

TEST_F(MacroTest, DelayMarksWithoutEndDoNotExhaustTheStack) {
  write_bytes(dir_ / "MARKS.CMD", "\x14" + std::string(300000, '\x17'));
  ASSERT_TRUE(start_headless("\"" + std::string(100, 'k') + "\""));
  start_playback("MARKS");
  EXPECT_EQ(read_key(), 'k');  // the open boxes are closed from the keyboard first
  EXPECT_FALSE(macro_playing);
}

TEST_F(MacroTest, PlaybackWhileRecordingIsRefused) {
  ASSERT_TRUE(start_headless("\"r\" <RET> <ESC> <ESC> \"z\""));
  toggle_recording();
  ASSERT_TRUE(macro_recording);
  start_playback("");
  // The refusal is an error box, so the recording ends too.
  EXPECT_FALSE(macro_recording);
  EXPECT_FALSE(macro_playing);
  EXPECT_EQ(read_key(), 'z');
}

TEST_F(MacroTest, StatusIndicator) {
  normal_attr = 0x17;
  reverse_attr = 0x71;
  ASSERT_TRUE(start_headless("\"s\" <RET> <SF9> \"z\""));
  toggle_recording();
  auto row1 = [] {
    std::string s;
    for (int c = 72; c <= 80; ++c) s += static_cast<char>(video_memory[video_offset(1, c)]);
    return s;
  };
  EXPECT_EQ(row1(), "recording");
  EXPECT_EQ(video_memory[video_offset(1, 72) + 1], 0x71);
  EXPECT_EQ(read_key(), 'z');
  EXPECT_EQ(row1(), "         ");
}

TEST_F(MacroTest, KeyWaitingIsQuietWhileAMacroRuns) {
  write_bytes(dir_ / "W.CMD", macro_bytes("ab\xA4", 256));
  ASSERT_TRUE(start_headless("~\"t\" \"k\""));
  start_playback("W");
  EXPECT_FALSE(key_waiting());
  wait_any_key();  // takes one macro key and discards nothing
  EXPECT_EQ(read_key(), 'b');
  EXPECT_EQ(read_key(), 't');
}

}  // namespace
