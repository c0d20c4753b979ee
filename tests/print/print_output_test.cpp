// A disk file of the Print Manager is written beside the old one and put in
// place only when the run ends with every byte written.
#include "print/print_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/db/db_fixture.h"

namespace {

class PrintOutputTest : public DbTest {
 protected:
  void TearDown() override {
    dos_set_disk_room(-1);
    DbTest::TearDown();
  }
};

TEST_F(PrintOutputTest, TheRunsEndPutsTheFileInPlaceOrLeavesTheOldOne) {
  struct Case {
    const char* what;
    long long disk_room;
    bool fails;
    std::string left;
  } cases[] = {
      {"every byte written", -1, false, "NEW LABELS\r\n"},
      {"the disk full at the end", 4, true, "old labels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("OUT", "old labels");
    dos_set_disk_room(c.disk_room);
    ReplaceFile file;
    ASSERT_TRUE(file.begin("T:\\MAIL.OUT"));
    auto out = std::make_unique<PrintOutput>();
    out->device = OutputDevice::disk;
    out->disk = file.handle();
    out->disk_file = &file;
    output_text(*out, "NEW LABELS");
    output_line_end(*out);
    EXPECT_EQ(file_bytes("OUT"), "old labels");  // nothing in place while the run goes on
    output_finish(*out);
    dos_set_disk_room(-1);
    EXPECT_EQ(out->disk_failed, c.fails);
    file.abandon();
    EXPECT_EQ(file_bytes("OUT"), c.left);
    size_t others = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) others += e.path().filename() != "MAIL.OUT";
    EXPECT_EQ(others, 0u) << "a work file was left";
  }
}

}  // namespace
