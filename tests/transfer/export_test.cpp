// Export writes a new file beside any old one and renames it over it only
// when complete: a disk that fills up leaves the old file, and a symlink in
// its place is replaced, never followed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/db_state.h"
#include "platform/dos_file.h"
#include "shell/shell_state.h"
#include "tests/db/test_console.h"
#include "tests/lists/list_fixture.h"
#include "transfer/transfer_format.h"
#include "transfer/transfer_manager.h"

namespace {

class ExportTest : public ListTest {};

TEST_F(ExportTest, FullDiskLeavesTheOldFileAndSaysSo) {
  add_people(3);
  write_list("ALL", list_of(255, {1, 2, 3}));
  db_path = "T:\\MAIL";
  set_transfer_format(settings, 'J');
  { std::ofstream(dir_ / "OUT.QNB") << "old"; }
  ASSERT_TRUE(start_test_console("\"OUT\" <RET> \"Y\" <RET> \"N\" <SNAP> <ESC> <SNAP> <SPACE>"));
  dos_set_disk_room(100);
  export_addresses();
  dos_set_disk_room(-1);
  // The boxes stand over the layout screen: its field boxes share their rows.
  const std::vector<std::string> shown = messages_shown();
  // No "Finished": the export did not complete.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Disk is full"), std::string::npos);
  std::ifstream in(dir_ / "OUT.QNB", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "old");
  EXPECT_NE(key_handle, k_no_handle);  // opened again after the export
}

TEST_F(ExportTest, ADanglingSymlinkIsReplacedNotFollowed) {
  add_people(2);
  write_list("ALL", list_of(255, {1, 2}));
  db_path = "T:\\MAIL";
  set_transfer_format(settings, 'J');
  std::filesystem::create_symlink(dir_ / "elsewhere", dir_ / "OUT.QNB");
  ASSERT_TRUE(start_test_console("\"OUT\" <RET> <RET> \"N\" <SNAP> <SPACE>"));
  export_addresses();
  ASSERT_EQ(messages_shown().size(), 1u);
  EXPECT_NE(messages_shown()[0].find("Finished exporting list"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "elsewhere"));
  EXPECT_FALSE(std::filesystem::is_symlink(dir_ / "OUT.QNB"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / "OUT.QNB"));
}

}  // namespace
