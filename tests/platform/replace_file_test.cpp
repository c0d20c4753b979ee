#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("qnb_replace_" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root_);
    old_cwd_ = fs::current_path();
    fs::current_path(root_);
    reset_dos_file_state();
  }
  void TearDown() override {
    reset_dos_file_state();
    fs::current_path(old_cwd_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Names in the folder other than the ones a test made itself.
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(root_), {})); }

  fs::path root_;
  fs::path old_cwd_;
};

TEST_F(ReplaceFileTest, OldFileStaysUntilCommit) {
  std::ofstream(root_ / "NY.LST", std::ios::binary) << "old bytes";
  fs::permissions(root_ / "NY.LST", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    ReplaceFile file;
    ASSERT_TRUE(file.begin("ny.lst"));
    ASSERT_TRUE(file.write("new", 3));
    EXPECT_EQ(read(root_ / "NY.LST"), "old bytes");
    EXPECT_EQ(entries(), 2u);
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(read(root_ / "NY.LST"), "new");
  EXPECT_EQ(fs::status(root_ / "NY.LST").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, AbandonedOrFailedLeavesTheOldFileAndNoNewOne) {
  std::ofstream(root_ / "FORM.FRM", std::ios::binary) << "old";
  {
    ReplaceFile file;
    ASSERT_TRUE(file.begin("FORM.FRM"));
    ASSERT_TRUE(file.write("half", 4));
  }  // destroyed without commit
  EXPECT_EQ(read(root_ / "FORM.FRM"), "old");
  EXPECT_EQ(entries(), 1u);

  dos_set_disk_room(2);
  {
    ReplaceFile file;
    ASSERT_TRUE(file.begin("FORM.FRM"));
    EXPECT_FALSE(file.write("full disk", 9));
  }
  EXPECT_EQ(read(root_ / "FORM.FRM"), "old");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(ReplaceFileTest, SymlinkIsReplacedNotFollowed) {
  fs::create_symlink(root_ / "elsewhere" / "TARGET", root_ / "OUT.TXT");  // dangling
  ReplaceFile file;
  ASSERT_TRUE(file.begin("OUT.TXT"));
  ASSERT_TRUE(file.write("x", 1));
  ASSERT_TRUE(file.commit());
  EXPECT_FALSE(fs::is_symlink(root_ / "OUT.TXT"));
  EXPECT_EQ(read(root_ / "OUT.TXT"), "x");
  EXPECT_FALSE(fs::exists(root_ / "elsewhere"));
}

TEST_F(ReplaceFileTest, MissingDirectoryIsRefused) {
  ReplaceFile file;
  EXPECT_FALSE(file.begin("NODIR\\X.LST"));
  EXPECT_EQ(dos_error(), k_dos_path_not_found);
  EXPECT_FALSE(file.write("x", 1));
  EXPECT_FALSE(file.commit());
}

TEST_F(ReplaceFileTest, StaleFilesOfEndedSessionsAreRemoved) {
  // A PID far above pid_max belongs to no session; ours is alive.
  std::ofstream(root_ / ".qnb-99999999-1-NY.LST") << "stale";
  const std::string ours = ".qnb-" + std::to_string(getpid()) + "-1-NY.LST";
  std::ofstream(root_ / ours) << "in use";
  std::ofstream(root_ / ".qnb-notes") << "not ours";
  remove_stale_replace_files(root_.string());
  EXPECT_FALSE(fs::exists(root_ / ".qnb-99999999-1-NY.LST"));
  EXPECT_TRUE(fs::exists(root_ / ours));
  EXPECT_TRUE(fs::exists(root_ / ".qnb-notes"));
}

}  // namespace
