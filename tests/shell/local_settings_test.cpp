#include "shell/local_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/dos_file.h"

namespace fs = std::filesystem;

namespace {

class LocalSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("qnb_local_" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root_);
    old_cwd_ = fs::current_path();
    fs::current_path(root_);
    reset_local_settings_state();
  }
  void TearDown() override {
    reset_local_settings_state();
    reset_dos_file_state();
    fs::current_path(old_cwd_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  void write_file(const std::string& bytes) const { std::ofstream(root_ / k_local_settings_file, std::ios::binary) << bytes; }
  std::string read_file() const {
    std::ifstream in(root_ / k_local_settings_file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path root_;
  fs::path old_cwd_;
};

TEST_F(LocalSettingsTest, MissingFileGivesDefaults) {
  load_local_settings();
  EXPECT_EQ(local_setting("transfer.format", "dos"), "dos");
}

TEST_F(LocalSettingsTest, ReadsKeysAndPassesOverDamage) {
  write_file("# comment\r\ntransfer.format=csv\r\nno equals sign\nBAD KEY=1\n=empty\nprinter.charset=cp437");
  load_local_settings();
  EXPECT_EQ(local_setting("transfer.format"), "csv");
  EXPECT_EQ(local_setting("printer.charset"), "cp437");
  EXPECT_EQ(local_setting("BAD KEY", "none"), "none");
}

TEST_F(LocalSettingsTest, OversizedFileIsNoFileOfOurs) {
  write_file("transfer.format=csv\n" + std::string(70 * 1024, '#'));
  load_local_settings();
  EXPECT_EQ(local_setting("transfer.format", "dos"), "dos");
}

TEST_F(LocalSettingsTest, SetKeepsOtherKeysAndRefusesWhatCannotBeStored) {
  write_file("future.key=kept\n");
  load_local_settings();
  ASSERT_TRUE(set_local_setting("transfer.format", "vcard"));
  EXPECT_FALSE(set_local_setting("transfer.format", "two\nlines"));
  EXPECT_FALSE(set_local_setting("Upper", "x"));
  EXPECT_EQ(read_file(),
            "# Quenby Plus for Linux: settings the DOS program does not have\n"
            "future.key=kept\ntransfer.format=vcard\n");
  reset_local_settings_state();
  load_local_settings();
  EXPECT_EQ(local_setting("transfer.format"), "vcard");
}

TEST_F(LocalSettingsTest, FailedWriteKeepsFileAndValue) {
  write_file("transfer.format=csv\n");
  load_local_settings();
  dos_set_disk_room(5);
  EXPECT_FALSE(set_local_setting("transfer.format", "vcard"));
  EXPECT_EQ(local_setting("transfer.format"), "csv");
  EXPECT_EQ(read_file(), "transfer.format=csv\n");
}

}  // namespace
