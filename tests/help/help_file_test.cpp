#include "help/format/help_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/help/help_fixture.h"

namespace {

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

FixtureFile two_topics() {
  FixtureFile f;
  f.topics = {{"First", {"alpha", "/", "beta"}, 1, 4}, {"Second", {"gamma"}, 3, 6}};
  f.contexts = {{21, 1}, {2, 7}};
  return f;
}

TEST(HelpFile, ReadsHeaderEntriesAndContexts) {
  const std::string bytes = help_bytes(two_topics());
  HelpFile file;
  ASSERT_TRUE(parse_help_file(bytes_of(bytes), bytes.size(), &file));
  EXPECT_EQ(file.stated_topics, 2);
  EXPECT_EQ(file.topic_count, 2);
  EXPECT_EQ(file.contexts[21], 1);
  const HelpTopic t = help_topic(file, 1);
  EXPECT_STREQ(t.title, "Second");
  EXPECT_EQ(t.line_count, 1);
  EXPECT_EQ(t.index_row, 3);
  EXPECT_EQ(t.index_col, 6);
  EXPECT_EQ(t.title_length, 6);
  EXPECT_EQ(t.text_offset, 123u + 100u + 6u + 2u + 5u);
  // Entry 2 names topic 7, which the file lacks: such an entry opens topic 0.
  EXPECT_EQ(help_context_topic(file, 21), 1);
  EXPECT_EQ(help_context_topic(file, 2), 0);
  EXPECT_EQ(help_context_topic(file, -1), 0);
  EXPECT_EQ(help_context_topic(file, 60), 0);
}

TEST(HelpFile, SentinelFollowsTheLastTopic) {
  const std::string bytes = help_bytes(two_topics());
  HelpFile file;
  ASSERT_TRUE(parse_help_file(bytes_of(bytes), bytes.size(), &file));
  for (int i : {-1, 2, 500}) {
    const HelpTopic t = help_topic(file, i);
    EXPECT_EQ(t.index_row, 0) << i;
    EXPECT_EQ(t.line_count, 0) << i;
    EXPECT_STREQ(t.title, "") << i;
  }
}

TEST(HelpFile, LinesFollowOneAnotherAfterTheirNul) {
  const std::string bytes = help_bytes(two_topics());
  HelpFile file;
  ASSERT_TRUE(parse_help_file(bytes_of(bytes), bytes.size(), &file));
  uint64_t pos = help_topic(file, 0).text_offset;
  std::vector<std::string> got;
  std::vector<bool> marks;
  for (int i = 0; i < 3; ++i) {
    HelpLine line;
    ASSERT_TRUE(read_help_line(file, pos, &line, &pos));
    got.push_back(line.text);
    marks.push_back(line.page_mark());
  }
  EXPECT_EQ(got, (std::vector<std::string>{"alpha", "/", "beta"}));
  EXPECT_EQ(marks, (std::vector<bool>{false, true, false}));
}

TEST(HelpFile, RefusesAnEmptyFileAndAForeignMark) {
  HelpFile file;
  EXPECT_FALSE(parse_help_file(nullptr, 0, &file));
  std::string bytes = help_bytes(two_topics());
  bytes[0] = 19;
  EXPECT_FALSE(parse_help_file(bytes_of(bytes), bytes.size(), &file));
}

// Whatever the file claims, only what lies inside its bytes is read.
TEST(HelpFile, DamagedFilesAreReadOnlyAsFarAsTheyGo) {
  const std::string good = help_bytes(two_topics());
  struct Case {
    const char* name;
    std::string bytes;
    int topics;
  };
  std::string huge_n = good;
  fixture_put16(huge_n, 1, 65535);
  std::string zero_n = good;
  fixture_put16(zero_n, 1, 0);
  const std::vector<Case> cases = {
      {"mark only", good.substr(0, 1), 0},
      {"cut in the context table", good.substr(0, 50), 0},
      {"cut in the second entry", good.substr(0, 123 + 50 + 20), 1},
      {"N of 65535", huge_n, 2},
      {"N of 0", zero_n, 0},
  };
  for (const Case& c : cases) {
    HelpFile file;
    ASSERT_TRUE(parse_help_file(bytes_of(c.bytes), c.bytes.size(), &file)) << c.name;
    EXPECT_EQ(file.topic_count, c.topics) << c.name;
  }
  // The context entries the cut table still holds are read, the rest are 0.
  uint16_t contexts[k_help_contexts];
  read_help_contexts(bytes_of(good), 3 + 2 * 21 + 1, contexts);
  EXPECT_EQ(contexts[2], 7);
  EXPECT_EQ(contexts[21], 0);
}

TEST(HelpFile, LineReadsStopAtTheEndOfTheData) {
  // A title field without NUL, an offset past the end, and a last line
  // without NUL longer than a line may be.
  std::string bytes(123 + 50, '\0');
  bytes[0] = 20;
  bytes[1] = 1;
  bytes.replace(123, 41, std::string(41, 'T'));
  const uint32_t offset = static_cast<uint32_t>(bytes.size());
  fixture_put16(bytes, 123 + 41, offset);
  fixture_put16(bytes, 123 + 45, 3);
  bytes += std::string(90, 'x');
  HelpFile file;
  ASSERT_TRUE(parse_help_file(bytes_of(bytes), bytes.size(), &file));
  const HelpTopic t = help_topic(file, 0);
  EXPECT_EQ(std::string(t.title), std::string(40, 'T'));

  HelpLine line;
  uint64_t next = 0;
  ASSERT_TRUE(read_help_line(file, t.text_offset, &line, &next));
  EXPECT_EQ(line.length, k_help_line_max);
  EXPECT_EQ(next, t.text_offset + 80);
  ASSERT_TRUE(read_help_line(file, next, &line, &next));
  EXPECT_EQ(std::string(line.text), std::string(10, 'x'));
  EXPECT_EQ(next, bytes.size());
  EXPECT_FALSE(read_help_line(file, next, &line, &next));
  EXPECT_FALSE(read_help_line(file, 0xFFFFFFFFull + 100, &line, &next));
}

TEST(HelpFile, ReadsAFileAndReportsAMissingOne) {
  std::vector<uint8_t> bytes;
  EXPECT_EQ(read_help_bytes("/nonexistent/qnb.hlp", &bytes), HelpRead::cannot_open);
  EXPECT_EQ(read_help_bytes("/", &bytes), HelpRead::cannot_open);
  ASSERT_EQ(read_help_bytes(QNB_HELP_FILE, &bytes), HelpRead::ok);
  HelpFile file;
  EXPECT_TRUE(parse_help_file(bytes.data(), bytes.size(), &file));
}

}  // namespace
