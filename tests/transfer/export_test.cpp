// Export on a disk that fills up: the records that fit stay, the Ctrl-Z
// when it fits, and the export still finishes.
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

TEST_F(ExportTest, FullDiskKeepsWhatFittedAndStillFinishes) {
  add_people(3);
  write_list("ALL", list_of(255, {1, 2, 3}));
  db_path = "T:\\MAIL";
  set_transfer_format(settings, 'J');
  ASSERT_TRUE(start_test_console("\"OUT\" <RET> <RET> \"N\" <SNAP> <ESC> <SNAP> <SPACE>"));
  dos_set_disk_room(100);
  export_addresses();
  dos_set_disk_room(-1);
  // The boxes stand over the layout screen: its field boxes share their rows.
  const std::vector<std::string> shown = messages_shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("Disk is full"), std::string::npos);
  EXPECT_NE(shown[1].find("Finished exporting list"), std::string::npos);
  std::ifstream in(dir_ / "OUT.QNB", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  ASSERT_EQ(bytes.str().size(), 100u);
  EXPECT_EQ(bytes.str().substr(0, 20), "\" \",\"Person\",\" \",\"Na");
  EXPECT_NE(key_handle, k_no_handle);  // opened again after the export
}

}  // namespace
