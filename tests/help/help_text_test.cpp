// The help file the build compiles from help/text: every screen has its
// topic, and the file keeps the rules that the index and the manual need.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "help/format/help_file.h"

namespace {

struct BuiltHelp {
  std::vector<uint8_t> bytes;
  HelpFile file;
  BuiltHelp() {
    EXPECT_EQ(read_help_bytes(QNB_HELP_FILE, &bytes), HelpRead::ok);
    EXPECT_TRUE(parse_help_file(bytes.data(), bytes.size(), &file));
  }
};

std::string title_of(const HelpFile& f, int k) { return help_topic(f, help_context_topic(f, k)).title; }

TEST(HelpText, EveryScreenOpensItsOwnTopic) {
  const BuiltHelp help;
  const HelpFile& f = help.file;
  EXPECT_EQ(f.stated_topics, f.topic_count);
  const std::vector<std::pair<int, std::string>> screens = {
      {1, "II. Address Manager"},         {2, "Adding addresses"},
      {3, "Field defaults"},              {4, "Skipping fields"},
      {5, "Duplicate checking"},          {6, "Case sensitivity"},
      {7, "Auto upcase"},                 {8, "Auto field skip"},
      {9, "Auto save"},                   {11, "Display and modify addresses"},
      {12, "III. List Manager"},          {13, "Creating a list"},
      {14, "Selection criteria"},         {15, "Adding addresses to a list"},
      {16, "Displaying a list"},          {17, "Updating a list"},
      {18, "Sorting a list"},             {19, "Merging lists"},
      {20, "IV. Form Manager"},           {21, "Form specification"},
      {22, "The layout editor"},          {23, "Choosing a form file"},
      {24, "V. Print Manager"},           {25, "Choosing the list to print"},
      {26, "Choosing the form to print with"}, {27, "Aligning the form"},
      {28, "Starting position in the list"},   {29, "Number of copies"},
      {30, "Zip code frequency report"},  {31, "Device selection"},
      {32, "VI. Transfer Manager"},       {33, "Transfer file formats"},
      {34, "Exporting addresses"},        {35, "Address import"},
      {36, "Duplicate checking on import"}, {37, "Undo Import"},
      {38, "Field order and field sizes"}, {39, "VII. Special Functions"},
      {40, "Disk Usage Status"},          {41, "Database installation"},
      {42, "Opening a database"},         {43, "Recording a macro"},
      {44, "Playing back a macro"},       {45, "Set Options"},
      {47, "Set Color"},                  {48, "Leaving the program"},
      {57, "Finding duplicate addresses"}, {58, "One address a household"},
  };
  for (const auto& [k, title] : screens) EXPECT_EQ(title_of(f, k), title) << "context " << k;
  for (int k : {0, 10, 46, 49, 59}) EXPECT_EQ(help_context_topic(f, k), 0) << "context " << k;
}

TEST(HelpText, TitlesLinesAndIndexPagesKeepTheRules) {
  const BuiltHelp help;
  const HelpFile& f = help.file;
  ASSERT_GT(f.topic_count, 40);
  int chapters = 0;
  int previous_row = -1;
  for (int i = 0; i < f.topic_count; ++i) {
    const HelpTopic t = help_topic(f, i);
    const std::string title = t.title;
    SCOPED_TRACE(title);
    EXPECT_EQ(t.title_length, title.size());
    EXPECT_LE(t.index_col + t.title_length, 78);  // inside the index box
    EXPECT_LE(t.index_row, 21);                   // above the key lines
    // Only chapters start a manual page: "I. ", "II. ", ... in order.
    const bool numeral = title[0] == 'I' || title[0] == 'V' || title[0] == 'X';
    if (numeral) {
      static const char* const roman[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
      ASSERT_LT(chapters, 10);
      EXPECT_EQ(title.substr(0, title.find('.')), roman[chapters]);
      ++chapters;
    }
    EXPECT_FALSE(i == 0 && numeral);
    // A topic on a row that does not follow the previous one opens a page.
    if (t.index_row <= previous_row) {
      EXPECT_LE(t.index_row, 1);
    }
    previous_row = t.index_row;
    uint64_t pos = t.text_offset;
    for (int n = 0; n < t.line_count; ++n) {
      HelpLine line;
      ASSERT_TRUE(read_help_line(f, pos, &line, &pos));
      EXPECT_LE(line.length, 76) << line.text;
      EXPECT_EQ(std::strlen(line.text), static_cast<size_t>(line.length));
      if (line.page_mark()) {
        EXPECT_STREQ(line.text, "/");
      }
    }
  }
  EXPECT_EQ(chapters, 7);
  // The texts end exactly where the file does.
  const HelpTopic last = help_topic(f, f.topic_count - 1);
  uint64_t pos = last.text_offset;
  for (int n = 0; n < last.line_count; ++n) {
    HelpLine line;
    ASSERT_TRUE(read_help_line(f, pos, &line, &pos));
  }
  EXPECT_EQ(pos, help.bytes.size());
}

}  // namespace
