#include "shell/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos_file.h"
#include "platform/video.h"
#include "shell/screen.h"
#include "shell/shell_state.h"
#include "tests/shell/headless_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string bytes_of(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// QNB.SET with the defaults and no database, from the layout.
std::string default_file() {
  std::string f = bytes_of({20});
  f += bytes_of({0});                          // database name: empty
  f += std::string(300, ' ');                  // field defaults
  f += std::string(21, ' ');                   // skip marks
  f += "ASCII Fixed Field" + bytes_of({0});    // format name
  f += ".QNB" + bytes_of({0});                 // extension, 5 bytes
  f += bytes_of({0, 10, '1', 1, 7, 7, 7, 1, 1, 1, 0, 1, 0, 0, 1, 1});
  return f;
}

// Every field away from its default. Offsets: name 1-13, defaults 14-313,
// marks 314-334, format 335-350, extension 351-355, options 356-371.
std::string custom_file() {
  std::string f = bytes_of({20});
  f += "C:\\DATA\\MAIL" + bytes_of({0});
  std::string defaults(300, ' ');
  defaults.replace(0, 3, "Mr.");
  defaults.replace(156, 2, "NY");
  f += defaults;
  std::string marks(21, ' ');
  marks[2] = 'X';
  marks[10] = 'X';
  f += marks;
  f += "WordPerfect 5.1" + bytes_of({0});
  f += ".WP" + bytes_of({0, 0});
  f += bytes_of({',', 13, '3', 2, 14, 11, 12, 0, 0, 0, 1, 0, 1, 1, 0, 0});
  return f;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    settings = default_settings();
    settings_changed = false;
    start_options = StartOptions{};
    home = fs::current_path();
    dir = headless_dir() / "cwd";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override { fs::current_path(home); }
  fs::path home;
  fs::path dir;
};

TEST_F(SettingsTest, DefaultsEncodeToTheLayout) {
  const std::string bytes = encode_settings(default_settings());
  EXPECT_EQ(bytes.size(), 362u);
  EXPECT_EQ(bytes, default_file());
}

TEST_F(SettingsTest, DecodeReadsEveryField) {
  Settings s;
  ASSERT_TRUE(decode_settings(custom_file(), &s));
  EXPECT_EQ(s.db_path, "C:\\DATA\\MAIL");
  EXPECT_EQ(std::string(s.field_defaults.data(), 4), "Mr. ");
  EXPECT_EQ(std::string(s.field_defaults.data() + 156, 2), "NY");
  EXPECT_EQ(s.field_skip_marks[2], 'X');
  EXPECT_EQ(s.field_skip_marks[10], 'X');
  EXPECT_EQ(s.transfer_format_name, "WordPerfect 5.1");
  EXPECT_EQ(std::string(s.transfer_extension, 5), ".WP" + bytes_of({0, 0}));
  EXPECT_EQ(s.field_delimiter, ',');
  EXPECT_EQ(s.record_delimiter, 13);
  EXPECT_EQ(s.printer_port, '3');
  EXPECT_EQ(s.background_colour, 2);
  EXPECT_EQ(s.foreground_colour, 14);
  EXPECT_EQ(s.entry_colour, 11);
  EXPECT_EQ(s.message_colour, 12);
  EXPECT_EQ(s.auto_upcase, 0);
  EXPECT_EQ(s.field_skips_on, 1);
  EXPECT_EQ(s.case_sensitive, 1);
  EXPECT_EQ(s.import_duplicate_checking, 1);
  EXPECT_EQ(s.list_auto_update, 0);
  EXPECT_EQ(encode_settings(s), custom_file());
}

TEST_F(SettingsTest, ForeignFilesAreRefused) {
  Settings s;
  EXPECT_FALSE(decode_settings("", &s));
  std::string foreign = default_file();
  foreign[0] = 19;
  EXPECT_FALSE(decode_settings(foreign, &s));
}

// A file cut short keeps every field it holds whole; the rest are defaults.
TEST_F(SettingsTest, ShortFilesKeepWhatTheyHold) {
  const struct {
    size_t length;
    int whole_fields;  // of the five before the options
    int options;
  } cases[] = {
      {1, 0, 0},   {5, 0, 0},   {14, 1, 0},  {164, 1, 0}, {314, 2, 0},  {335, 3, 0},
      {340, 3, 0}, {351, 4, 0}, {353, 4, 0}, {356, 5, 0}, {359, 5, 3},  {371, 5, 15},
  };
  Settings full;
  ASSERT_TRUE(decode_settings(custom_file(), &full));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    Settings expected = default_settings();
    if (c.whole_fields >= 1) expected.db_path = full.db_path;
    if (c.whole_fields >= 2) expected.field_defaults = full.field_defaults;
    if (c.whole_fields >= 3) std::memcpy(expected.field_skip_marks, full.field_skip_marks, 21);
    if (c.whole_fields >= 4) expected.transfer_format_name = full.transfer_format_name;
    if (c.whole_fields >= 5) std::memcpy(expected.transfer_extension, full.transfer_extension, 5);
    const std::string options_full = custom_file().substr(356);
    std::string encoded = encode_settings(expected);
    encoded.replace(encoded.size() - 16, c.options, options_full.substr(0, c.options));

    Settings s;
    ASSERT_TRUE(decode_settings(custom_file().substr(0, c.length), &s));
    EXPECT_EQ(encode_settings(s), encoded);
  }
}

TEST_F(SettingsTest, TextsWithoutTheirNul) {
  std::string f = bytes_of({20});
  f += std::string(66, 'A');
  f += "Jr." + std::string(297, ' ');
  f += std::string(21, ' ');
  f += std::string(40, 'B');
  f += ".DBF" + bytes_of({0});
  f += default_file().substr(346);
  Settings s;
  ASSERT_TRUE(decode_settings(f, &s));
  EXPECT_EQ(s.db_path, std::string(65, 'A'));
  EXPECT_EQ(std::string(s.field_defaults.data(), 3), "Jr.");
  EXPECT_EQ(s.transfer_format_name, std::string(39, 'B'));
  EXPECT_STREQ(s.transfer_extension, ".DBF");
  EXPECT_EQ(s.record_delimiter, 10);
  EXPECT_EQ(s.list_auto_update, 1);
}

TEST_F(SettingsTest, HostileValuesAreBroughtIntoRange) {
  std::string f = default_file();
  f.replace(341, 5, "ABCDE");            // extension without its NUL
  f[346 + 2] = 'Z';                      // printer port
  f[346 + 3] = static_cast<char>(0xF9);  // background
  f[346 + 4] = static_cast<char>(0x37);  // foreground
  Settings s;
  ASSERT_TRUE(decode_settings(f, &s));
  EXPECT_EQ(std::string(s.transfer_extension), "ABCD");
  EXPECT_EQ(s.printer_port, '1');
  EXPECT_EQ(s.background_colour, 1);
  EXPECT_EQ(s.foreground_colour, 7);
}

TEST_F(SettingsTest, LoadSettings) {
  const struct {
    const char* what;
    bool present;
    std::string bytes;
    const char* db_path;
    bool changed;
  } cases[] = {
      {"no file", false, "", "", true},
      {"empty file", true, "", "", true},
      {"version 19", true, bytes_of({19}) + custom_file().substr(1), "", true},
      {"whole file", true, custom_file(), "C:\\DATA\\MAIL", false},
      {"longer file", true, custom_file() + "tail", "C:\\DATA\\MAIL", false},
      {"short file", true, custom_file().substr(0, 300), "C:\\DATA\\MAIL", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / "QNB.SET");
    if (c.present) write_file(dir / "QNB.SET", c.bytes);
    settings.db_path = "stale";
    settings_changed = !c.changed;
    load_settings();
    EXPECT_EQ(settings.db_path, c.db_path);
    EXPECT_EQ(settings_changed, c.changed);
  }
}

TEST_F(SettingsTest, LoadFindsTheNameInAnyCase) {
  write_file(dir / "qnb.set", custom_file());
  load_settings();
  EXPECT_EQ(settings.db_path, "C:\\DATA\\MAIL");
}

TEST_F(SettingsTest, SaveWritesTheFile) {
  settings_changed = true;
  ASSERT_TRUE(save_settings());
  EXPECT_FALSE(settings_changed);
  EXPECT_EQ(read_file(dir / "QNB.SET"), default_file());

  settings.db_path = "C:\\DATA\\MAIL";
  ASSERT_TRUE(save_settings());
  settings = default_settings();
  load_settings();
  EXPECT_EQ(settings.db_path, "C:\\DATA\\MAIL");
  EXPECT_FALSE(settings_changed);
}

TEST_F(SettingsTest, SaveFailureKeepsTheChange) {
  fs::create_directory(dir / "QNB.SET");
  settings_changed = true;
  EXPECT_FALSE(save_settings());
  EXPECT_TRUE(settings_changed);
}

TEST_F(SettingsTest, AFullDiskKeepsTheOldFileWhole) {
  settings.db_path = "C:\\DATA\\MAIL";
  ASSERT_TRUE(save_settings());
  const std::string before = read_file(dir / "QNB.SET");
  settings.db_path = "C:\\OTHER";
  settings_changed = true;
  dos_set_disk_room(100);  // part of the file fits
  EXPECT_FALSE(save_settings());
  dos_set_disk_room(-1);
  EXPECT_TRUE(settings_changed);
  EXPECT_EQ(read_file(dir / "QNB.SET"), before);
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "QNB.SET");
}

TEST_F(SettingsTest, ApplyColours) {
  const struct {
    int b, f, e, m;
    int normal, entry, reverse, message, clear;
  } cases[] = {
      {1, 7, 7, 7, 0x17, 0x17, 0x71, 0x71, 0x17},
      {1, 15, 14, 12, 0x1F, 0x1E, 0x71, 0xC1, 0x17},
      {0, 7, 7, 7, 0x07, 0x07, 0x70, 0x70, 0x07},
      {4, 9, 0, 3, 0x49, 0x40, 0x14, 0x34, 0x41},
  };
  for (const auto& c : cases) {
    settings.background_colour = static_cast<uint8_t>(c.b);
    settings.foreground_colour = static_cast<uint8_t>(c.f);
    settings.entry_colour = static_cast<uint8_t>(c.e);
    settings.message_colour = static_cast<uint8_t>(c.m);
    apply_colours();
    EXPECT_EQ(normal_attr, c.normal);
    EXPECT_EQ(entry_attr, c.entry);
    EXPECT_EQ(reverse_attr, c.reverse);
    EXPECT_EQ(message_attr, c.message);
    EXPECT_EQ(clear_attr, c.clear);
  }
}

TEST_F(SettingsTest, ColourSteps) {
  const struct {
    const char* what;
    int b, f, e, m;
    const char* keys;
    int want_b, want_f, want_e, want_m;
  } cases[] = {
      {"background skips the foreground", 1, 2, 7, 7, "\"B\"", 3, 2, 7, 7},
      {"background skips message too", 1, 2, 7, 3, "\"B\"", 4, 2, 7, 3},
      {"background wraps", 7, 15, 7, 15, "\"B\"", 0, 15, 7, 15},
      {"bright foreground to dark", 1, 15, 7, 7, "\"F\"", 1, 8, 7, 7},
      {"foreground skips the background", 1, 8, 7, 7, "\"F\"", 1, 9, 7, 7},
      {"entry colour", 1, 7, 7, 7, "\"D\"", 1, 7, 15, 7},
      {"message skips the background", 1, 7, 7, 8, "\"M\"", 1, 7, 7, 9},
      {"reset", 5, 3, 2, 12, "\"R\"", 1, 7, 7, 7},
      {"ESC changes nothing", 5, 3, 2, 12, "", 5, 3, 2, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings = default_settings();
    settings.background_colour = static_cast<uint8_t>(c.b);
    settings.foreground_colour = static_cast<uint8_t>(c.f);
    settings.entry_colour = static_cast<uint8_t>(c.e);
    settings.message_colour = static_cast<uint8_t>(c.m);
    settings_changed = false;
    normal_attr = 0;
    ASSERT_TRUE(start_headless(std::string(c.keys) + " <ESC>"));
    colour_screen();
    EXPECT_EQ(settings.background_colour, c.want_b);
    EXPECT_EQ(settings.foreground_colour, c.want_f);
    EXPECT_EQ(settings.entry_colour, c.want_e);
    EXPECT_EQ(settings.message_colour, c.want_m);
    EXPECT_EQ(settings_changed, *c.keys != 0);
    EXPECT_EQ(normal_attr, c.want_b * 16 + c.want_f);
  }
}

TEST_F(SettingsTest, ColourCycleThroughNormalAndBright) {
  settings.background_colour = 0;
  const int sequence[] = {15, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15};
  for (int expected : sequence) {
    ASSERT_TRUE(start_headless("\"F\" <ESC>"));
    colour_screen();
    EXPECT_EQ(settings.foreground_colour, expected);
  }
}

TEST_F(SettingsTest, MonochromeHasNoColourScreen) {
  start_options.display_kind = 0;
  video_clear(7);
  uint8_t before[k_screen_bytes];
  std::memcpy(before, video_memory, sizeof before);
  ASSERT_TRUE(start_headless("~\"B\""));
  colour_screen();
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(std::memcmp(before, video_memory, sizeof before), 0);
  EXPECT_EQ(encode_settings(settings), default_file());
  EXPECT_FALSE(settings_changed);
}

TEST_F(SettingsTest, OptionsScreen) {
  const struct {
    const char* what;
    const char* keys;
    char port_before;
    char port;
    int auto_skip;
    int upcase;
    int list_update;
    int case_sensitive;
    const char* message;
  } cases[] = {
      {"port 4 wraps to 1", "\"P\"", '4', '1', 1, 1, 1, 0, nullptr},
      {"port steps", "\"PP\"", '1', '3', 1, 1, 1, 0, nullptr},
      {"ESC at the question turns it off", "\"A\" <ESC> <SNAP> <RET>", '2', '2', 0, 1, 1, 0,
       "Auto field skip is now OFF"},
      {"RETURN takes yes", "\"U\" <RET> <SNAP> <RET>", '2', '2', 1, 1, 1, 0, "Auto upcase is now ON"},
      {"lower-case n", "\"Ln\" <SNAP> <RET>", '2', '2', 1, 1, 0, 0, "Auto list update is now OFF"},
      {"y turns it on", "\"Cy\" <SNAP> <RET>", '2', '2', 1, 1, 1, 1, "Case sensitivity is now ON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings = default_settings();
    settings.printer_port = c.port_before;
    settings_changed = false;
    ASSERT_TRUE(start_headless(std::string(c.keys) + " <ESC>"));
    options_screen();
    EXPECT_EQ(settings.printer_port, c.port);
    EXPECT_EQ(settings.auto_field_skip, c.auto_skip);
    EXPECT_EQ(settings.auto_upcase, c.upcase);
    EXPECT_EQ(settings.list_auto_update, c.list_update);
    EXPECT_EQ(settings.case_sensitive, c.case_sensitive);
    EXPECT_TRUE(settings_changed);
    if (c.message) {
      EXPECT_NE(headless_dumps().find(c.message), std::string::npos) << headless_dumps();
    }
  }
}

}  // namespace
