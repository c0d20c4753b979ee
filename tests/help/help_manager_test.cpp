#include "help/help_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "help/help_state.h"
#include "platform/console.h"
#include "platform/video.h"
#include "shell/screen.h"
#include "shell/shell_state.h"
#include "tests/help/help_fixture.h"
#include "tests/shell/headless_fixture.h"
#include "tests/shell/screen_dump.h"

namespace {

// Two index pages: topics 0-2, then 3-6. Context 21 names topic 4.
FixtureFile sample_file() {
  FixtureFile f;
  f.topics = {
      {"Start", {"Welcome"}, 1, 2},
      {"Alpha", {"a"}, 3, 5},
      {"Beta", {"b"}, 4, 5},
      {"Chapter", {"c"}, 1, 2},
      {"Long", numbered_lines(45), 3, 5},
      {"Marked", {}, 4, 5},
      {"Last", {"the end"}, 5, 5},
  };
  std::vector<std::string> marked = numbered_lines(10);
  marked.push_back("/ not shown");
  for (const std::string& l : numbered_lines(5, "After ")) marked.push_back(l);
  f.topics[5].lines = marked;
  f.contexts = {{21, 4}, {16, 6}};
  return f;
}

struct HelpRun {
  std::vector<ScreenDump> snaps;
  int bells = 0;
};

// Runs the Help Manager on keys with qnb.hlp holding bytes; help must leave
// before the keys run out.
HelpRun run_help(int context, const std::string& keys, const std::string& bytes) {
  const std::filesystem::path dir = headless_dir();
  std::filesystem::current_path(dir);
  std::filesystem::remove(dir / "qnb.hlp");
  if (!bytes.empty()) write_bytes(dir / "qnb.hlp", bytes);
  setenv("QNB_SCREEN_ATTRS", "1", 1);
  EXPECT_TRUE(start_headless(keys));
  const int bells_before = console_bell_count();
  help_context = context;
  help_manager();
  HelpRun run;
  run.snaps = parse_dumps(headless_dumps());
  run.bells = console_bell_count() - bells_before;
  return run;
}

bool row_shows(const ScreenDump& d, int row, const std::string& text) {
  return d.rows.at(row - 1).find(text) != std::string::npos;
}

// The cells of a dump row, one UTF-8 character each.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    size_t n = 1;
    while (i + n < row.size() && (static_cast<unsigned char>(row[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(row.substr(i, n));
    i += n;
  }
  out.resize(80, " ");
  return out;
}

// The title highlighted on an index page: the run of reverse cells.
std::string highlighted(const ScreenDump& d) {
  for (int r = 2; r <= 22; ++r) {
    const std::vector<std::string> row = cells(d.rows[r - 1]);
    std::string title;
    for (int c = 1; c <= 80; ++c)
      if (dump_attr(d, r, c) == reverse_attr) title += row[c - 1];
    if (!title.empty()) return title;
  }
  return "";
}

TEST(HelpManager, OpensTheIndexAtTheScreensTopic) {
  struct Case {
    int context;
    std::string topic;
    bool second_page;
  };
  const std::vector<Case> cases = {
      {-1, "Start", false},  // the main menu
      {21, "Long", true},
      {16, "Last", true},
      {30, "Start", false},  // an entry the file leaves at 0
      {75, "Start", false},  // no such entry
  };
  for (const Case& c : cases) {
    const HelpRun run = run_help(c.context, "<SNAP> <ESC>", help_bytes(sample_file()));
    ASSERT_EQ(run.snaps.size(), 1u);
    const ScreenDump& index = run.snaps[0];
    EXPECT_TRUE(row_shows(index, 1, "Quenby Plus Help Manager Topics")) << c.context;
    EXPECT_EQ(highlighted(index), c.topic) << c.context;
    EXPECT_EQ(row_shows(index, 2, "Chapter"), c.second_page) << c.context;
    EXPECT_TRUE(row_shows(index, 23, "RET = Display Topic")) << c.context;
  }
}

TEST(HelpManager, ReturnShowsTheHighlightedTopic) {
  const HelpRun run = run_help(21, "<RET> <SNAP> <RET> <SNAP> <ESC>", help_bytes(sample_file()));
  ASSERT_GE(run.snaps.size(), 2u);
  const ScreenDump& page = run.snaps[0];
  EXPECT_TRUE(row_shows(page, 1, "\u2563 Long \u2560"));
  EXPECT_EQ(page.rows[2], "\u2551 Line 1" + std::string(71, ' ') + "\u2551");
  EXPECT_TRUE(row_shows(page, 22, "Line 20"));
  EXPECT_TRUE(row_shows(page, 25, " More ..."));
  EXPECT_TRUE(row_shows(page, 24, "ESC = Exit Help Manager               PGUP = Previous Page"));
  // RETURN on the topic goes back to the index at the same topic.
  EXPECT_EQ(highlighted(run.snaps[1]), "Long");
}

// The first line shown on each snap of a topic page (row 3), the last one
// (row 22 or the last written) and whether " More ..." is on row 25.
struct PageView {
  std::string title;
  std::string first;
  std::string last;
  bool more;
};

std::string cell_text(const std::string& row) {
  // "║ text ... ║" -> "text"
  const std::string bar = "\u2551";
  std::string s = row.substr(bar.size());
  if (s.size() >= bar.size() && s.compare(s.size() - bar.size(), bar.size(), bar) == 0) s.resize(s.size() - bar.size());
  const size_t a = s.find_first_not_of(' ');
  const size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

PageView view(const ScreenDump& d) {
  PageView v;
  const std::string& top = d.rows[0];
  const size_t a = top.find("\u2563 ");
  const size_t b = top.find(" \u2560");
  if (a != std::string::npos && b != std::string::npos) v.title = top.substr(a + 4, b - a - 4);
  v.first = cell_text(d.rows[2]);
  for (int r = 3; r <= 22; ++r) {
    const std::string t = cell_text(d.rows[r - 1]);
    if (!t.empty()) v.last = t;
  }
  v.more = row_shows(d, 25, " More ...");
  return v;
}

TEST(HelpManager, TopicPagesAndTheirKeys) {
  struct Case {
    const char* name;
    int context;
    std::string keys;  // a <SNAP> after each key
    std::vector<PageView> pages;
  };
  const std::vector<Case> cases = {
      {"45 lines without marks: 20, 20, 5",
       21,
       "<RET> <SNAP> <PGDN> <SNAP> <PGDN> <SNAP>",
       {{"Long", "Line 1", "Line 20", true}, {"Long", "Line 21", "Line 40", true}, {"Long", "Line 41", "Line 45", false}}},
      {"PgUp on the second page starts the topic again",
       21,
       "<RET> <PGDN> <PGUP> <SNAP>",
       {{"Long", "Line 1", "Line 20", true}}},
      {"PgUp on the last page of a long topic starts it again",
       21,
       "<RET> <PGDN> <PGDN> <PGUP> <SNAP>",
       {{"Long", "Line 1", "Line 20", true}}},
      {"PgUp on the first page goes to the previous topic",
       21,
       "<RET> <PGUP> <SNAP>",
       {{"Chapter", "c", "c", false}}},
      {"a page mark after 10 lines ends the page and is not shown",
       16,
       "<UP> <RET> <SNAP> <PGDN> <SNAP>",
       {{"Marked", "Line 1", "Line 10", true}, {"Marked", "After 1", "After 5", false}}},
      {"PgDn on the last page of a topic shows the next topic",
       21,
       "<RET> <PGDN> <PGDN> <PGDN> <SNAP>",
       {{"Marked", "Line 1", "Line 10", true}}},
  };
  for (const Case& c : cases) {
    const HelpRun run = run_help(c.context, c.keys + " <ESC>", help_bytes(sample_file()));
    ASSERT_GE(run.snaps.size(), c.pages.size()) << c.name;
    for (size_t i = 0; i < c.pages.size(); ++i) {
      const PageView v = view(run.snaps[i]);
      EXPECT_EQ(v.title, c.pages[i].title) << c.name << " page " << i;
      EXPECT_EQ(v.first, c.pages[i].first) << c.name << " page " << i;
      EXPECT_EQ(v.last, c.pages[i].last) << c.name << " page " << i;
      EXPECT_EQ(v.more, c.pages[i].more) << c.name << " page " << i;
    }
  }
  // The mark's row stays empty.
  const HelpRun run = run_help(16, "<UP> <RET> <SNAP> <ESC>", help_bytes(sample_file()));
  EXPECT_EQ(cell_text(run.snaps.at(0).rows[12]), "");
}

TEST(HelpManager, IndexMovesAcrossPages) {
  struct Case {
    const char* name;
    int context;
    std::string keys;
    std::string topic;
  };
  const std::vector<Case> cases = {
      {"Down on the last topic of a page", -1, "<DOWN> <DOWN> <DOWN>", "Chapter"},
      {"Up on the first topic of a page", 21, "<UP> <UP>", "Beta"},
      {"Up on the first page's first topic", -1, "<UP>", "Start"},
      {"Down on the last page's last topic", 16, "<DOWN>", "Last"},
      {"PgDn goes to the next page's first topic", -1, "<DOWN> <PGDN>", "Chapter"},
      {"PgDn on the last page", 16, "<PGDN>", "Last"},
      {"PgUp goes to the previous page's first topic", 16, "<PGUP>", "Start"},
      {"PgUp on the first page", -1, "<DOWN> <PGUP>", "Alpha"},
      {"PgDn on the last page of the last topic: the index at topic 0", 16, "<RET> <PGDN>", "Start"},
      {"PgUp before topic 0: the index at topic 0", -1, "<RET> <PGUP>", "Start"},
  };
  for (const Case& c : cases) {
    const HelpRun run = run_help(c.context, c.keys + " <SNAP> <ESC>", help_bytes(sample_file()));
    ASSERT_FALSE(run.snaps.empty()) << c.name;
    EXPECT_EQ(highlighted(run.snaps[0]), c.topic) << c.name;
  }
}

TEST(HelpManager, F10InsideBeepsAndTheScreenComesBack) {
  for (int i = 0; i < k_screen_bytes; i += 2) {
    video_memory[i] = static_cast<uint8_t>('A' + (i / 2) % 26);
    video_memory[i + 1] = static_cast<uint8_t>(i % 7 + 1);
  }
  std::vector<uint8_t> before(video_memory, video_memory + k_screen_bytes);
  set_cursor(7, 9);
  const HelpRun run = run_help(21, "<F10> <RET> <F10> <ESC>", help_bytes(sample_file()));
  EXPECT_EQ(run.bells, 2);
  EXPECT_FALSE(help_manager_open);
  EXPECT_EQ(std::vector<uint8_t>(video_memory, video_memory + k_screen_bytes), before);
  int row = 0, col = 0;
  get_cursor(&row, &col);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(col, 9);
}

TEST(HelpManager, MissingOrForeignFileShowsAMessage) {
  std::string foreign = help_bytes(sample_file());
  foreign[0] = 21;
  struct Case {
    std::string bytes;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{{"", "Cannot open help file"},
                                         {foreign, "Help file is incompatible with QNB Plus"},
                                         {std::string(1, '\0'), "Help file is incompatible with QNB Plus"}}) {
    std::memset(video_memory, 0, k_screen_bytes);
    const HelpRun run = run_help(-1, "<SNAP> <ESC>", c.bytes);
    ASSERT_FALSE(run.snaps.empty());
    EXPECT_TRUE(row_shows(run.snaps[0], 11, c.message)) << c.message;
    EXPECT_EQ(std::vector<uint8_t>(video_memory, video_memory + k_screen_bytes),
              std::vector<uint8_t>(k_screen_bytes, 0));
  }
}

TEST(HelpManager, ContextsAreLoadedAtStartUp) {
  std::filesystem::current_path(headless_dir());
  write_bytes(headless_dir() / "qnb.hlp", help_bytes(sample_file()));
  ASSERT_TRUE(start_headless(""));
  load_help_contexts();
  EXPECT_EQ(help_context_table[21], 4);
  EXPECT_EQ(help_context_table[16], 6);

  std::filesystem::remove(headless_dir() / "qnb.hlp");
  ASSERT_TRUE(start_headless("<SNAP> <ESC>"));
  load_help_contexts();
  EXPECT_EQ(help_context_table[21], 0);
  const std::vector<ScreenDump> dumps = parse_dumps(headless_dumps());
  ASSERT_FALSE(dumps.empty());
  EXPECT_TRUE(row_shows(dumps[0], 11, "Help is NOT available"));
}

// Damaged files: help shows what it can and leaves on ESC without reading
// outside the file (the sanitizer build and the fuzz targets watch that).
TEST(HelpManager, DamagedFilesAreShownAsFarAsTheyGo) {
  const std::string good = help_bytes(sample_file());
  std::vector<std::pair<std::string, std::string>> cases;
  for (size_t cut : {1, 3, 60, 123, 150, 123 + 50 * 7, 123 + 50 * 7 + 30}) cases.push_back({"cut", good.substr(0, cut)});
  std::string n0 = good;
  fixture_put16(n0, 1, 0);
  cases.push_back({"N 0", n0});
  std::string huge = good;
  fixture_put16(huge, 1, 65535);
  cases.push_back({"N 65535", huge});
  std::string far = good;
  for (int i = 0; i < 7; ++i) fixture_put16(far, 123 + 50 * static_cast<size_t>(i) + 43, 0xFFFF);
  cases.push_back({"offsets past the end", far});
  std::string long_titles = good;
  for (int i = 0; i < 7; ++i) {
    const size_t e = 123 + 50 * static_cast<size_t>(i);
    long_titles.replace(e, 41, std::string(41, 'W'));
    long_titles[e + 49] = static_cast<char>(250);
    long_titles[e + 47] = static_cast<char>(i % 2 ? 200 : 30);
    long_titles[e + 48] = static_cast<char>(70 + i);
  }
  cases.push_back({"long titles off the screen", long_titles});
  std::string no_nul = good.substr(0, 123 + 50 * 7) + std::string(500, 'z');
  cases.push_back({"lines without NUL", no_nul});
  std::string bad_contexts = good;
  for (int k = 0; k < 60; ++k) fixture_put16(bad_contexts, 3 + 2 * static_cast<size_t>(k), 7 + static_cast<unsigned>(k));
  cases.push_back({"contexts of N or more", bad_contexts});
  std::string flat_rows = good;
  for (int i = 0; i < 7; ++i) flat_rows[123 + 50 * static_cast<size_t>(i) + 47] = static_cast<char>(9 - i);
  cases.push_back({"rows that do not increase", flat_rows});

  const std::string walk = "<DOWN> <DOWN> <PGDN> <UP> <PGUP> <DOWN> <RET> <PGDN> <PGDN> <PGUP> <PGUP> <RET> <ESC> <ESC>";
  for (const auto& [name, bytes] : cases) {
    for (int context : {-1, 21, 59}) {
      const HelpRun run = run_help(context, walk, bytes);
      EXPECT_FALSE(help_manager_open) << name;
    }
  }
}

}  // namespace
