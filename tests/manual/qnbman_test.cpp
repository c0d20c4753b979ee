// qnbman run in a directory of its own, its standard output compared byte
// for byte with the manual written out here by hand.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/help/help_fixture.h"

namespace {

const std::string crlf = "\r\n";
const std::string ff = "\f";

struct ManualRun {
  int exit_code = -1;
  std::string out;
};

// A copy of qnbman in a directory of its own, so that the build tree's
// qnb.hlp beside the built program is not found; removed at the end.
struct LoneQnbman {
  std::filesystem::path dir;
  std::string path;
  LoneQnbman() {
    std::random_device random;
    dir = std::filesystem::temp_directory_path() / ("qnbman_bin_" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(QNBMAN_BINARY, dir / "qnbman");
    path = (dir / "qnbman").string();
  }
  ~LoneQnbman() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const std::string& lone_qnbman() {
  static const LoneQnbman lone;
  return lone.path;
}

// Runs qnbman where the help file (named file_name) holds bytes (no file for
// an empty text).
ManualRun run_qnbman(const std::string& bytes, const std::string& file_name = "qnb.hlp") {
  std::random_device random;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qnbman_" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(dir);
  if (!bytes.empty()) write_bytes(dir / file_name, bytes);
  const std::string command = "cd '" + dir.string() + "' && '" + lone_qnbman() + "' ignored words > out.bin";
  ManualRun run;
  const int status = std::system(command.c_str());
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(dir / "out.bin", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  run.out = text.str();
  std::filesystem::remove_all(dir);
  return run;
}

std::string toc_header() {
  return crlf + "              Tovel Quenby Plus Help Manual Table of Contents" + crlf +
         "              ==================================================" + crlf + crlf;
}

std::string page_header(int page) {
  char number[8];
  std::snprintf(number, sizeof number, "%3d", page);
  return crlf + "                      Tovel Quenby Plus Help Manual                Page: " + number + crlf +
         "                      ================================" + crlf + crlf;
}

std::string entry(const std::string& indented_title, int page) {
  std::string text = indented_title;
  text.resize(60, '.');
  char number[8];
  std::snprintf(number, sizeof number, "%3d", page);
  return text + "  " + number + crlf;
}

std::string title_line(const std::string& indented_title) { return indented_title + crlf + crlf; }

std::string body(const std::vector<std::string>& lines, size_t from = 0, size_t to = std::string::npos) {
  std::string out;
  for (size_t i = from; i < lines.size() && i < to; ++i) out += "   " + lines[i] + crlf;
  return out;
}

const std::string gap = crlf + crlf;  // before a topic that is not a chapter

TEST(Qnbman, OneTopic) {
  FixtureFile f;
  f.topics = {{"Only", {"one", "two"}, 1, 2}};
  const ManualRun run = run_qnbman(help_bytes(f));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, toc_header() + entry("  Only", 1) + ff + page_header(1) + gap + title_line("  Only") +
                         body({"one", "two"}) + ff);
}

TEST(Qnbman, HelpFileNamedInCapitalsAsCopiedFromDos) {
  FixtureFile f;
  f.topics = {{"Only", {"one"}, 1, 2}};
  EXPECT_EQ(run_qnbman(help_bytes(f), "QNB.HLP").out, run_qnbman(help_bytes(f)).out);
}

TEST(Qnbman, ChapterOfSeventyLinesFillsItsPageAndGoesOn) {
  const std::vector<std::string> lines = numbered_lines(70);
  FixtureFile f;
  f.topics = {{"Intro", {"x"}, 1, 0}, {"I. Chapter", lines, 3, 0}};
  const ManualRun run = run_qnbman(help_bytes(f));
  EXPECT_EQ(run.exit_code, 0);
  // The chapter page: 4 header lines, title and empty line, 54 text lines.
  EXPECT_EQ(run.out, toc_header() + entry("Intro", 1) + crlf + entry("I. Chapter", 2) + ff + page_header(1) + gap +
                         title_line("Intro") + body({"x"}) + ff + page_header(2) + title_line("I. Chapter") +
                         body(lines, 0, 54) + ff + page_header(3) + body(lines, 54) + ff);
}

TEST(Qnbman, PageMarksAreNeitherPrintedNorCounted) {
  std::vector<std::string> lines = numbered_lines(30);
  lines.push_back("/");
  lines.push_back("/ also a mark");
  for (const std::string& l : numbered_lines(30, "More ")) lines.push_back(l);
  std::vector<std::string> text = lines;
  text.erase(text.begin() + 30, text.begin() + 32);
  FixtureFile f;
  f.topics = {{"Marks", lines, 1, 0}, {"After", {"z"}, 3, 4}};
  const ManualRun run = run_qnbman(help_bytes(f));
  EXPECT_EQ(run.exit_code, 0);
  // Page 1 holds 4 + 2 + 2 lines and 52 text lines; page 2 the other 8,
  // then the next topic.
  EXPECT_EQ(run.out, toc_header() + entry("Marks", 1) + entry("    After", 2) + ff + page_header(1) + gap +
                         title_line("Marks") + body(text, 0, 52) + ff + page_header(2) + body(text, 52) + gap +
                         title_line("    After") + body({"z"}) + ff);
}

TEST(Qnbman, OnlyCapitalIVXTitlesAfterTheFirstStartPages) {
  FixtureFile f;
  f.topics = {{"Introduction", {"a"}, 1, 0},
              {"index of things", {"b"}, 3, 2},
              {"Installation", {"c"}, 1, 0},
              {"Notes", {"d"}, 3, 2},
              {"Valves", {"e"}, 4, 0},
              {"Xylophones", {}, 5, 0}};
  const ManualRun run = run_qnbman(help_bytes(f));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, toc_header() + entry("Introduction", 1) + entry("  index of things", 1) + crlf +
                         entry("Installation", 2) + entry("  Notes", 2) + crlf + entry("Valves", 3) + crlf +
                         entry("Xylophones", 4) + ff + page_header(1) + gap + title_line("Introduction") +
                         body({"a"}) + gap + title_line("  index of things") + body({"b"}) + ff + page_header(2) +
                         title_line("Installation") + body({"c"}) + gap + title_line("  Notes") + body({"d"}) + ff +
                         page_header(3) + title_line("Valves") + body({"e"}) + ff + page_header(4) +
                         title_line("Xylophones") + ff);
}

TEST(Qnbman, ErrorsGoToStandardOutputWithExitCode255) {
  std::string foreign = help_bytes(FixtureFile{{{"T", {"x"}, 1, 0}}, {}, -1});
  foreign[0] = 2;
  struct Case {
    std::string bytes;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{{"", "ERROR: cannot open help file"},
                                         {foreign, "ERROR: help file is incompatible with this version of QNB"}}) {
    const ManualRun run = run_qnbman(c.bytes);
    EXPECT_EQ(run.exit_code, 255);
    EXPECT_EQ(run.out, c.message);
  }
}

TEST(Qnbman, ManualThatCannotBeWrittenEndsWith255) {
  std::random_device random;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qnbman_full_" + std::to_string(random()));
  std::filesystem::create_directories(dir);
  // A manual well past what a pipe holds, so that the reader is gone before
  // the writing ends.
  write_bytes(dir / "qnb.hlp", help_bytes(FixtureFile{{{"T", numbered_lines(20000, "A line of the manual "), 1, 0}}, {}, -1}));
  const std::string cd = "cd '" + dir.string() + "' && ";
  // A full disk, and a reader that stops after ten bytes (no death by
  // SIGPIPE): the exit code of qnbman itself, whatever head's is.
  for (const std::string& command : {cd + "'" QNBMAN_BINARY "' > /dev/full; echo $? > code",
                                     cd + "{ '" QNBMAN_BINARY "'; echo $? > code; } | head -c 10 > /dev/null"}) {
    std::filesystem::remove(dir / "code");
    std::system(command.c_str());
    std::ifstream in(dir / "code");
    std::string code;
    std::getline(in, code);
    EXPECT_EQ(code, "255") << command;
  }
  std::filesystem::remove_all(dir);
}

TEST(Qnbman, HelpFileHoldingLessThanItPromisesIsAnError) {
  FixtureFile f;
  f.topics = {{"One", {"a", "b"}, 1, 0}, {"Two", {"c"}, 3, 0}};
  const std::string good = help_bytes(f);
  std::string huge = good;
  fixture_put16(huge, 1, 65535);
  // Each topic's lines are at least a byte each: a count beyond the file
  // would print without end.
  std::string many_lines = good;
  fixture_put16(many_lines, 123 + 45, 60000);
  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{{"cut after the header", good.substr(0, 123)},
                                         {"cut inside the second entry", good.substr(0, 123 + 50 + 10)},
                                         {"cut inside the first topic's text", good.substr(0, 123 + 100 + 3)},
                                         {"last line without its NUL", good.substr(0, good.size() - 1)},
                                         {"N far beyond the entries present", huge},
                                         {"more lines than bytes", many_lines}}) {
    const ManualRun run = run_qnbman(c.bytes);
    EXPECT_EQ(run.exit_code, 255) << c.what;
    EXPECT_EQ(run.out, "ERROR: help file is damaged") << c.what;
  }
  EXPECT_EQ(run_qnbman(good).exit_code, 0);
}

TEST(Qnbman, HelpFileThatIsNoRegularFileIsNotOpened) {
  std::random_device random;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qnbman_fifo_" + std::to_string(random()));
  std::filesystem::create_directories(dir);
  ASSERT_EQ(mkfifo((dir / "qnb.hlp").c_str(), 0600), 0);
  // timeout: a qnbman that waits on the FIFO ends the case, not the suite.
  const std::string command = "cd '" + dir.string() + "' && timeout 10 '" + lone_qnbman() + "' > out.bin";
  const int status = std::system(command.c_str());
  std::ifstream in(dir / "out.bin", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(text.str(), "ERROR: cannot open help file");
}

// The manual of our own help file: every table entry names the page on
// which its title is printed.
TEST(Qnbman, OwnHelpFileContentsPointAtTheTitles) {
  std::ifstream in(QNB_HELP_FILE, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const ManualRun run = run_qnbman(bytes.str());
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), '\f');
  for (size_t i = 0; i < run.out.size(); ++i)
    if (run.out[i] == '\n') {
      ASSERT_TRUE(i > 0 && run.out[i - 1] == '\r') << "bare line feed at " << i;
    }

  std::vector<std::string> toc;                 // entry lines
  std::vector<std::vector<std::string>> pages;  // manual pages by number, from 1
  std::stringstream chunks(run.out);
  for (std::string chunk; std::getline(chunks, chunk, '\f');) {
    std::vector<std::string> lines;
    std::stringstream rows(chunk);
    for (std::string line; std::getline(rows, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 4u);
    if (lines[1].find("Table of Contents") != std::string::npos) {
      for (size_t k = 4; k < lines.size(); ++k)
        if (!lines[k].empty()) toc.push_back(lines[k]);
    } else {
      const size_t at = lines[1].find("Page: ");
      ASSERT_NE(at, std::string::npos);
      EXPECT_EQ(std::stoi(lines[1].substr(at + 6)), static_cast<int>(pages.size()) + 1);
      pages.push_back(lines);
    }
  }
  ASSERT_GT(toc.size(), 40u);
  for (const std::string& e : toc) {
    ASSERT_EQ(e.size(), 65u) << e;
    std::string title = e.substr(0, 60);
    title.erase(title.find_last_not_of('.') + 1);
    const int page = std::stoi(e.substr(62));
    ASSERT_GE(page, 1) << e;
    ASSERT_LE(page, static_cast<int>(pages.size())) << e;
    const std::vector<std::string>& p = pages[static_cast<size_t>(page - 1)];
    EXPECT_NE(std::find(p.begin() + 4, p.end(), title), p.end()) << title << " not on page " << page;
  }
}

}  // namespace
