// The Help Manager inside the real program, on the help file the build made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/run_qnb.h"

namespace {

TEST(HelpInQnb, F10AtTheDatabasePromptOpensItsTopic) {
  TempDir dir;
  std::filesystem::copy_file(QNB_HELP_FILE, dir / "qnb.hlp");
  QnbOptions options;
  options.attrs = true;
  const QnbRun run =
      run_qnb_in(dir.path, "<F10> <SNAP> <RET> <SNAP> <ESC> <SNAP> <ESC> \"Y\" <RET>", options);
  EXPECT_EQ(run.exit_code, 0);
  const ScreenDump& index = run.snap(1);
  EXPECT_NE(index.rows[0].find("Quenby Plus Help Manager Topics"), std::string::npos);
  // The highlighted title is the topic of the database prompt.
  const size_t at = index.rows[5].find("Opening a database");
  ASSERT_NE(at, std::string::npos);
  const int reverse = dump_attr(index, 23, 10);  // the key lines are in reverse
  EXPECT_EQ(dump_attr(index, 6, 6), reverse);
  EXPECT_EQ(dump_attr(index, 6, 23), reverse);
  EXPECT_NE(dump_attr(index, 5, 6), reverse);
  EXPECT_NE(run.snap(2).rows[0].find("Opening a database"), std::string::npos);
  EXPECT_NE(run.snap(2).rows[2].find("Enter name of QNB Database"), std::string::npos);
  // ESC leaves help, and the prompt is back as it was.
  EXPECT_NE(run.snap(3).rows[23].find("Enter name of QNB Database"), std::string::npos);
}

}  // namespace
