// Files that are not what they should be, and names from outside: the
// program neither hangs nor draws what it was handed byte by byte.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/e2e/db_files.h"
#include "tests/e2e/run_qnb.h"

namespace {

constexpr int k_hung = 128 + 14;  // ended by the run's alarm

enum class Kind { fifo, directory, device };

const char* name_of(Kind kind) { return kind == Kind::fifo ? "FIFO" : kind == Kind::directory ? "directory" : "device"; }

void make_special(const std::filesystem::path& p, Kind kind) {
  if (kind == Kind::fifo) {
    ASSERT_EQ(mkfifo(p.c_str(), 0600), 0);
  } else if (kind == Kind::directory) {
    std::filesystem::create_directory(p);
  } else {
    std::filesystem::create_symlink("/dev/zero", p);
  }
}

QnbOptions quick(std::vector<std::pair<std::string, std::string>> env = {}) {
  QnbOptions options;
  options.env = std::move(env);
  options.timeout_seconds = 10;
  return options;
}

TEST(HostileFilesE2E, KeyFileThatIsNoRegularFileEndsAtOnce) {
  for (const Kind kind : {Kind::fifo, Kind::directory, Kind::device}) {
    TempDir dir;
    make_special(dir / "keys", kind);
    const QnbRun run = run_qnb_in(dir.path, "", quick({{"QNB_KEYS", (dir / "keys").string()}}));
    EXPECT_EQ(run.exit_code, 2) << name_of(kind);
  }
}

TEST(HostileFilesE2E, ScreenFileThatCannotBeWrittenEndsAtOnce) {
  TempDir dir;
  std::filesystem::create_directory(dir / "shots");
  make_special(dir / "pipe", Kind::fifo);
  for (const std::string screen : {"shots", "missing/screen", "pipe"}) {
    const QnbRun run = run_qnb_in(dir.path, "<ESC> <ESC>", quick({{"QNB_SCREEN", (dir / screen).string()}}));
    EXPECT_EQ(run.exit_code, 2) << screen;
  }
}

TEST(HostileFilesE2E, HelpFileThatIsNoRegularFileIsMissing) {
  for (const Kind kind : {Kind::fifo, Kind::directory, Kind::device}) {
    TempDir dir;
    make_special(dir / "qnb.hlp", kind);
    QnbOptions options = quick();
    options.program_alone = true;  // no help file beside it either
    const QnbRun run = run_qnb_in(dir.path, "<SNAP> <ESC> <ESC> \"Y\" <RET>", options);
    EXPECT_EQ(run.exit_code, 0) << name_of(kind);
    EXPECT_NE(run.snap(1).rows[10].find("Help is NOT available"), std::string::npos) << name_of(kind);
  }
}

TEST(HostileFilesE2E, DatabaseFileThatIsNoRegularFileCannotBeOpened) {
  for (const Kind kind : {Kind::fifo, Kind::directory, Kind::device}) {
    TempDir dir;
    write_empty_database(dir.path, "MAIL");
    std::filesystem::remove(dir / "MAIL.QN1");
    make_special(dir / "MAIL.QN1", kind);
    QnbOptions options = quick();
    options.args = {"MAIL"};
    const QnbRun run = run_qnb_in(dir.path, "<SNAP> <ESC> <ESC> <ESC> \"Y\" <RET>", options);
    EXPECT_NE(run.exit_code, k_hung);
    EXPECT_NE(run.snap(1).rows[10].find("Cannot open database file #1"), std::string::npos) << name_of(kind);
    EXPECT_FALSE(run.shows("read only access"));
  }
}

// QNB.SET and a macro that are no regular files read as missing ones.
TEST(HostileFilesE2E, SettingsAndMacroThatAreNoRegularFilesAreMissing) {
  for (const Kind kind : {Kind::fifo, Kind::directory, Kind::device}) {
    TempDir dir;
    make_special(dir / "QNB.SET", kind);
    make_special(dir / "M.CMD", kind);
    QnbOptions options = quick();
    options.args = {"@M"};
    const QnbRun run = run_qnb_in(dir.path, "<SNAP> <ESC> <ESC> <ESC> \"Y\" <RET>", options);
    EXPECT_NE(run.exit_code, k_hung) << name_of(kind);
    EXPECT_NE(run.snap(1).rows[10].find("Cannot open MACRO"), std::string::npos) << name_of(kind);
  }
}

TEST(HostileFilesE2E, DatabaseNameFromTheCommandLineIsCodePage437) {
  TempDir dir;
  QnbOptions options = quick();
  options.args = {"M\xC3\x9CLLER"};  // MÜLLER in UTF-8
  const QnbRun run = run_qnb_in(dir.path, "<SNAP> \"N\" <ESC> \"Y\" <RET>", options);
  EXPECT_NE(run.snap(1).rows[10].find("QNB Database M\xC3\x9CLLER not found"), std::string::npos)
      << run.snap(1).rows[10];
}

}  // namespace
