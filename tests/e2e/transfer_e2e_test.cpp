// The Transfer Manager through the real program on the headless console:
// importing files of each family and from other programs, the review keys,
// duplicates, Undo Import, and files that are damaged or hostile.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/db_check.h"
#include "tests/e2e/run_qnb.h"

namespace fs = std::filesystem;
using namespace db_check;

namespace {

const QnbOptions k_options{{"MAIL"}, {{"QNB_FREE_BYTES", "5000000"}}, false, true, 60};

// qnb MAIL on an empty directory: install it for 100 addresses.
constexpr const char* k_install = "\"Y\" <RET> \"100\" <END> <SPACE> <SPACE> ";
// From the Transfer Manager menu to the end of the program.
constexpr const char* k_quit = " <ESC> <ESC> \"N\" \"Y\" <SPACE>";

std::string row(const ScreenDump& d, int r) { return d.rows.at(static_cast<size_t>(r - 1)); }

// The first line of a message box, or "".
std::string box_text(const ScreenDump& d) {
  const std::string r = row(d, 11);
  const size_t open = r.find("\u2551");
  const size_t close = r.rfind("\u2551");
  if (open == std::string::npos || close == open) return "";
  std::string t = r.substr(open + 3, close - open - 3);
  t.erase(0, t.find_first_not_of(' '));
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

int bells(const ScreenDump& d) { return std::stoi(d.header.substr(d.header.rfind(' ') + 1)); }

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string quoted(std::initializer_list<const char*> fields) {
  std::string out;
  for (const char* f : fields) out += std::string(out.empty() ? "" : ",") + "\"" + f + "\"";
  return out + "\r\n";
}

// A record of the default fixed layout: the 21 fields at their widths.
std::string fixed_record(std::initializer_list<std::pair<int, const char*>> fields) {
  static constexpr int k_width[] = {10, 15, 1, 20, 30, 30, 30, 20, 2, 5, 4, 3, 3, 4, 1, 1, 1, 1, 30, 30, 30};
  std::string out;
  for (int f = 1; f <= 21; ++f) {
    std::string text;
    for (const auto& [field, t] : fields)
      if (field == f) text = t;
    text.resize(static_cast<size_t>(k_width[f - 1]), ' ');
    out += text;
  }
  return out + "\r\n";
}

TEST(TransferE2E, NewUserImportsCommaMergeAndFixedFilesAndUndoes) {
  TempDir dir;
  // Comma: CR LF lines and the Ctrl-Z of a DOS program; a quoted comma, code
  // page 437 letters, fields longer than their boxes.
  write_file(dir / "PEOPLE.CSV",
             quoted({"Mr", "John", "Q", "Smith", "1 Main St", "Apt 2", " ", "Boston", "MA", "02134", "1234", "617",
                     "555", "0101", "A", " ", " ", " ", "first comment", " ", " "}) +
                 quoted({"Ms", "Mary", " ", "Jones", "2 Elm St"}) +
                 "\"Dr\",\"Jos\x82\",\" \",\"Garc\xA1" "a\",\"3 Oak Rd\",\" \",\" \",\"San Antonio\",\"TX\",\"78201\"\r\n" +
                 quoted({"Professor X", "Charles", "F", "Xavier-Lehnsherr-Summers", "1407 Graymalkin Lane, Salem Center"}) +
                 "\x1a");
  // Merge: first name, last name, zip code and extension; John Smith again.
  write_file(dir / "NAMES.SF",
             "John\x12\nSmith\x12\n02134\x12\n1234\x12\n\x05\nAnn\x12\nLee\x12\n90210\x12\n\x12\n\x05\n\x1a");
  write_file(dir / "FIXED.QNB", fixed_record({{2, "Kim"}, {4, "Park"}, {8, "Seattle"}, {9, "WA"}, {19, "fixed comment"}}) +
                                    "          Lou             Reed\r\n\x1a");
  const std::string keys = std::string(k_install) +
      "\"T\" \"F\" \"J\" \"I\" \"PEOPLE.CSV\" <RET> \"N\" <SNAP> <F1> <SNAP> <F2> <SNAP> <END> <SNAP> <SPACE>"
      // Duplicate checking on; the merge file with an order of four fields.
      " \"D\" \"Y\" <SPACE> \"F\" \"A\" \"I\" <C-C> \"NAMES.SF\" <RET>"
      " \"Y\" <RET> \"1\" <RET> <RET> \"2\" <RET> <RET> <RET> <RET> <RET> <RET> \"3\" <RET> \"4\" <SNAP> <END>"
      " <SNAP> <END> <SNAP> \"N\" <SNAP> <F1> <SNAP> <SPACE>"
      // The fixed file: every field, the sizes as they are.
      " \"F\" \"I\" \"I\" <C-C> \"FIXED.QNB\" <RET> \"Y\" <CHOME> <END> <SNAP> \"N\" <END> <SNAP> <SPACE>"
      // Undo twice.
      " \"U\" <SNAP> \"Y\" <SNAP> <SPACE> \"U\" \"Y\" <SNAP> <SPACE>" +
      k_quit;
  const QnbRun run = run_qnb_in(dir.path, keys, k_options);
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_NE(row(run.snap(1), 3).find("Importing Address #1"), std::string::npos);
  EXPECT_NE(row(run.snap(1), 7).find("[Mr        ] [John           ]   [Q]   [Smith               ]"), std::string::npos);
  EXPECT_NE(row(run.snap(2), 7).find("[Mary"), std::string::npos);
  EXPECT_NE(row(run.snap(3), 3).find("Importing Address #2"), std::string::npos);  // Mary was skipped
  EXPECT_NE(row(run.snap(3), 7).find("[Jos\u00e9           ]   [ ]   [Garc\u00eda"), std::string::npos);
  EXPECT_EQ(box_text(run.snap(4)), "Imported 3 addresses into database");
  EXPECT_NE(row(run.snap(5), 7).find("{1 }                {  }  {2 }"), std::string::npos);
  EXPECT_NE(row(run.snap(5), 12).find("ZIP CODE {3 }   -{4 }"), std::string::npos);
  EXPECT_NE(row(run.snap(6), 7).find("[John"), std::string::npos);
  EXPECT_EQ(box_text(run.snap(7)), "Detected as a duplicate address");
  EXPECT_EQ(bells(run.snap(7)), 1);
  EXPECT_NE(row(run.snap(8), 7).find("[Ann"), std::string::npos);  // shown: review mode is on again
  EXPECT_EQ(box_text(run.snap(9)), "Imported 1 addresses into database");
  EXPECT_EQ(box_text(run.snap(10)), "Do you want to change the size of fields to import (N/y)?");
  EXPECT_EQ(box_text(run.snap(11)), "Imported 2 addresses into database");
  EXPECT_EQ(box_text(run.snap(12)), "Do you want to UNDO the previous IMPORT (N/y)?");
  EXPECT_EQ(box_text(run.snap(13)), "Previous IMPORT undone");
  EXPECT_EQ(box_text(run.snap(14)), "Previous IMPORT undone");

  const DbFiles db = read_database(dir.path);
  EXPECT_EQ(next_address_number(db), 5u);  // the fixed file's two are undone
  EXPECT_EQ(change_counter(db), 5u);       // three imports, two undos
  EXPECT_EQ(chains_problem(db), "");
  EXPECT_EQ(unique_lastnames(db), 4u);
  ASSERT_EQ(records_in_file(db), 6u);
  const char* const want[] = {
      "Mr|John|Q|Smith|1 Main St|Boston|MA|021341234|6175550101|A|Apt 2||first comment||",
      "Dr|Jos\x82||Garc\xA1" "a|3 Oak Rd|San Antonio|TX|78201|||||||",
      "Professor|Charles|F|Xavier-Lehnsherr-Sum|1407 Graymalkin Lane, Salem Ce||||||||||",
      "|Ann||Lee||||90210|||||||",
      "|Kim||Park||Seattle|WA||||||fixed comment||",
      "|Lou||Reed|||||||||||",
  };
  for (unsigned n = 1; n <= 6; ++n) {
    EXPECT_EQ(address(db, n), want[n - 1]) << n;
    EXPECT_EQ(status(db, n), n <= 4 ? 0u : 2u) << n;
  }
  EXPECT_EQ(next_long_field(db), 4u);
}

}  // namespace
