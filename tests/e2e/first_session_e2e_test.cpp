// What a new user meets first: the built programs run from anywhere, names
// with a blank are refused with the drive hint instead of being cut, a
// missing directory is named, and the file a disk run wrote is named.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/print_files.h"
#include "tests/e2e/run_qnb.h"
#include "tests/e2e/screen_text.h"

namespace fs = std::filesystem;

namespace {

// From the opening prompt: ESC, and out of the program.
constexpr const char* k_give_up = " <ESC> \"Y\" <RET>";

std::string typed(const std::string& text) { return "\"" + text + "\""; }

bool holds_file_starting(const fs::path& dir, const std::string& prefix) {
  for (const fs::directory_entry& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(FirstSessionE2E, BuiltProgramsFindTheirDataBesideThem) {
  // From a directory without qnb.hlp, as build/qnb started anywhere.
  TempDir dir;
  QnbOptions options;
  options.help_file = false;
  const QnbRun run = run_qnb_in(dir.path, "<F10> <SNAP> <ESC>" + std::string(k_give_up), options);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_FALSE(run.shows("Help is NOT available"));
  EXPECT_NE(row(run.snap(1), 1).find("Quenby Plus Help Manager Topics"), std::string::npos);

  const std::string command = "cd '" + dir.path.string() + "' && '" QNBMAN_BINARY "' > manual.txt 2> err.txt";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_text_file(dir / "err.txt");
  EXPECT_NE(read_text_file(dir / "manual.txt").find("Tovel Quenby Plus Help Manual Table of Contents"),
            std::string::npos);
}

// A build tree is told by its CMakeCache.txt: only there does a program take
// the help file beside it, so an installed one never takes a stray file in
// its bin directory for its help.
TEST(FirstSessionE2E, OnlyABuildTreeLendsTheHelpBesideTheProgram) {
  for (const bool build_tree : {true, false}) {
    SCOPED_TRACE(build_tree ? "build tree" : "another directory");
    TempDir bin;
    TempDir elsewhere;
    fs::copy_file(QNBMAN_BINARY, bin / "qnbman");
    fs::copy_file(QNB_HELP_FILE, bin / "qnb.hlp");
    if (build_tree) std::ofstream(bin / "CMakeCache.txt") << "# CMake cache\n";
    const std::string command =
        "cd '" + elsewhere.path.string() + "' && '" + (bin / "qnbman").string() + "' > manual.txt 2> err.txt";
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), build_tree ? 0 : 255);
    EXPECT_EQ(read_text_file(elsewhere / "manual.txt").rfind("ERROR: cannot open help file", 0) != 0, build_tree);
  }
}

// A temporary directory of a short name, so that the hint's line has room
// for it whatever the random part of the name.
struct ShortTempDir {
  fs::path path;
  ShortTempDir() {
    std::string name = (fs::temp_directory_path() / "qnbXXXXXX").string();
    if (mkdtemp(name.data()) != nullptr) path = name;
  }
  ~ShortTempDir() {
    std::error_code ignored;
    if (!path.empty()) fs::remove_all(path, ignored);
  }
  fs::path operator/(const std::string& name) const { return path / name; }
};

TEST(FirstSessionE2E, DatabaseNameWithABlankIsRefusedWithTheDriveHint) {
  struct Case {
    std::string what, name;
    std::vector<std::string> hint;  // rows 12 on
  };
  ShortTempDir dir;
  ASSERT_FALSE(dir.path.empty());
  fs::create_directory(dir / "Other Dir");
  const std::string generic = "Map a drive to its directory (QNB_DRIVE_X=DIRECTORY) and name it X:NAME";
  const std::vector<Case> cases = {
      // The directory as the host has it, found without regard to case.
      {"a short name in a directory with a blank", (dir / "other dir" / "CLUB").string(),
       {"Map a drive to its directory instead:", "QNB_DRIVE_D='" + (dir / "Other Dir").string() + "' qnb, then D:CLUB"}},
      {"a name with a blank of its own", (dir / "other dir" / "My Club").string(), {generic}},
      {"a directory too long for the line", (dir / ("a " + std::string(40, 'd')) / "CLUB").string(), {generic}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refused, then the name stays on the line for correcting.
    const QnbRun run =
        run_qnb_in(dir.path, typed(c.name) + " <RET> <SNAP> <ESC> <SNAP>" + std::string(k_give_up), QnbOptions{});
    EXPECT_EQ(run.exit_code, 0);
    const ScreenDump& refused = run.snap(1);
    EXPECT_EQ(box_text(refused), "A name with a blank cannot be used");
    for (size_t i = 0; i < c.hint.size(); ++i) EXPECT_EQ(box_line(refused, 12 + static_cast<int>(i)), c.hint[i]);
    EXPECT_EQ(box_line(refused, 12 + static_cast<int>(c.hint.size())), "Press ESC to continue");
    EXPECT_NE(row(run.snap(2), 25).find(c.name), std::string::npos);
    EXPECT_FALSE(run.shows("not found"));
    EXPECT_FALSE(holds_file_starting(dir.path, "OTHER"));
  }
}

TEST(FirstSessionE2E, InstallationRefusesANameWithABlank) {
  TempDir dir;
  const std::string name = (dir / "my dir" / "NEWDB").string();
  // Not found, installed: the name field blanked and a name with a blank typed.
  const QnbRun run = run_qnb_in(dir.path,
                                typed((dir / "NEWDB").string()) + " <RET> \"Y\" <C-C> " + typed(name) +
                                    " <RET> \"100\" <END> <SNAP> <ESC> <ESC>" + k_give_up,
                                QnbOptions{});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(box_text(run.snap(1)), "Name of QNB Database is invalid");
  EXPECT_EQ(box_line(run.snap(1), 12), "Map a drive to its directory instead:");
  EXPECT_EQ(box_line(run.snap(1), 13), "QNB_DRIVE_D='" + (dir / "my dir").string() + "' qnb, then D:NEWDB");
  EXPECT_FALSE(run.shows("Make sure the drive is ready"));
  EXPECT_FALSE(holds_file_starting(dir.path, "MY"));
  EXPECT_FALSE(holds_file_starting(dir.path, "NEWDB"));
}

TEST(FirstSessionE2E, InstallingIntoAMissingDirectoryNamesIt) {
  TempDir dir;
  QnbOptions options;
  options.env = {{"QNB_FREE_BYTES", "100000000"}};
  const QnbRun run = run_qnb_in(dir.path,
                                typed((dir / "nodir" / "CLUB").string()) +
                                    " <RET> \"Y\" <RET> \"100\" <END> <SPACE> <SNAP> <ESC>" + k_give_up,
                                options);
  EXPECT_EQ(run.exit_code, 0);
  const ScreenDump& failed = run.snap(1);
  EXPECT_EQ(box_text(failed), "Unable to install QNB Database");
  // The name is stored in capitals, so the missing directory is named so.
  EXPECT_EQ(box_line(failed, 12), "Directory not found: " + (dir / "NODIR").string());
  EXPECT_EQ(box_line(failed, 13), "Press ESC to continue");
  EXPECT_FALSE(fs::exists(dir / "NODIR"));
}

TEST(FirstSessionE2E, DiskOutputNamesTheFileWritten) {
  struct Case {
    std::string what, keys, file;
  } cases[] = {
      // The name field takes 8 characters and wraps: the box says what came of it.
      {"labels, a name longer than its field", "\"P\" \"D\" \"club labels\" <RET>", "ELSB.OUT"},
      {"the zip code report", "\"Z\" \"D\" \"zips\" <RET>", "ZIPS.OUT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::vector<TestAddress> addresses = {{"Ada", "Tollivant", "1 Main St", "Ostwick", "PA", "17322", ""},
                                          {"Bram", "Marrowby", "2 Oak Ave", "Wrenfield", "OR", "97361", ""}};
    write_address_database(dir.path, "MAIL", addresses);
    write_list_file(dir.path, "NAMES", "MAIL", {1, 2}, "Z   ");
    TestForm form;
    form.layout = {"LLLLLLLLLL"};
    write_form_file(dir.path, "LABELS", form);
    QnbOptions options;
    options.args = {"MAIL"};
    const QnbRun run =
        run_qnb_in(dir.path, "\"P\" <RET> <RET> \"Y\" " + c.keys + " <SNAP> <RET> <ESC> <ESC> \"N\" \"Y\" <RET>", options);
    EXPECT_EQ(run.exit_code, 0);
    const ScreenDump& done = run.snap(1);
    EXPECT_EQ(box_text(done), "Finished printing");
    EXPECT_EQ(box_line(done, 12), (dir / c.file).string());
    EXPECT_EQ(box_line(done, 13), "Press any key to continue");
    EXPECT_TRUE(fs::is_regular_file(dir / c.file));
  }
}

}  // namespace
