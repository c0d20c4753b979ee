// qnb duplicates and qnb households as a script runs them: the groups on
// standard output in their order, and a list one a household equal byte for
// byte to the one the List Manager writes for the same job.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/db_state.h"
#include "lists/household_list.h"
#include "tests/duplicates/seeded_addresses.h"
#include "tests/e2e/db_build.h"
#include "tests/e2e/run_command.h"
#include "tests/e2e/run_qnb.h"

namespace {

AddressForm form_with(std::initializer_list<std::pair<int, std::string>> fields) {
  AddressForm form = blank_form();
  for (const auto& [field, text] : fields) text.copy(form.data() + k_address_field[field].offset, text.size());
  return form;
}

// Robert Smith twice at 12 Oak St, with Alice at the same door; his namesake
// next door; Hans Müller twice, once typed without the accent; 8 deleted.
void prepare(const std::filesystem::path& dir) {
  build_database(dir,
                 {form_with({{2, "Robert"}, {4, "Smith"}, {5, "12 Oak Street"}, {10, "12345"}}),
                  form_with({{2, "Mary"}, {4, "Jones"}, {5, "3 Elm Rd"}, {10, "12345"}}),
                  form_with({{2, "BOB"}, {4, "SMITH"}, {5, "12 Oak St."}, {10, "12345"}, {11, "6789"}}),
                  form_with({{2, "Robert"}, {4, "Smith"}, {5, "14 Oak St"}, {10, "12345"}}),
                  form_with({{2, "Hans"}, {4, "M\x81ller"}, {5, "3 Pine Rd"}, {10, "22222"}}),
                  form_with({{2, "Hans"}, {4, "Muller"}, {5, "3 Pine Road"}, {10, "22222"}}),
                  form_with({{2, "Alice"}, {4, "Smith"}, {5, "12 Oak St"}, {10, "12345"}}),
                  form_with({{2, "Mary"}, {4, "Jones"}, {5, "3 Elm Rd"}, {10, "12345"}})},
                 {8});
  ASSERT_TRUE(open_database_files());
  ASSERT_TRUE(read_control_record());
  ASSERT_TRUE(write_manual_list("T:\\MIXED.LST", {7, 3, 2, 4, 1, 8, 5}));
  close_database();
}

TEST(DuplicatesCommand, GroupsAParagraphEachInNumberOrder) {
  TempDir dir;
  prepare(dir.path);
  const CommandRun people = run_command(dir.path, {"duplicates", "MAIL"});
  EXPECT_EQ(people.exit_code, 0) << people.err;
  EXPECT_EQ(people.out, "1\tRobert Smith\n3\tBOB SMITH\n\n5\tHans M\u00fcller\n6\tHans Muller\n");
  const CommandRun doors = run_command(dir.path, {"duplicates", "--households", "MAIL"});
  EXPECT_EQ(doors.exit_code, 0) << doors.err;
  EXPECT_EQ(doors.out, "1\tRobert Smith\n3\tBOB SMITH\n7\tAlice Smith\n");
  // Nothing is written by either.
  EXPECT_EQ(people.err, "duplicates: 2 groups of 4 addresses\n");
  EXPECT_EQ(doors.err, "duplicates: 1 household of 3 addresses\n");
}

TEST(DuplicatesCommand, NoneFoundIsNoFailure) {
  TempDir dir;
  build_database(dir.path, {form_with({{2, "Ann"}, {4, "Lee"}, {5, "1 Bay Rd"}, {10, "11111"}})});
  const CommandRun r = run_command(dir.path, {"duplicates", "MAIL"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(DuplicatesCommand, SeededDatabaseGivesThePlantedPairs) {
  TempDir dir;
  const std::vector<SeededAddress> rows = seeded_addresses(dir.path);
  std::vector<AddressForm> forms;
  for (const SeededAddress& a : rows) forms.push_back(a.form);
  build_database(dir.path, forms, {}, 2100);
  const CommandRun r = run_command(dir.path, {"duplicates", "--quiet", "MAIL"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Each paragraph: the two addresses of one planted pair.
  size_t paragraphs = 0;
  size_t at = 0;
  while (at < r.out.size()) {
    size_t end = r.out.find("\n\n", at);
    if (end == std::string::npos) end = r.out.size();
    const std::string paragraph = r.out.substr(at, end - at);
    std::vector<std::string> tags;
    for (size_t line = 0; line < paragraph.size();) {
      const size_t stop = paragraph.find('\n', line);
      const unsigned n = static_cast<unsigned>(std::stoul(paragraph.substr(line, paragraph.find('\t', line) - line)));
      tags.push_back(rows.at(n - 1).tag);
      line = stop == std::string::npos ? paragraph.size() : stop + 1;
    }
    ASSERT_EQ(tags.size(), 2u) << paragraph;
    EXPECT_EQ(tags[0], tags[1]) << paragraph;
    EXPECT_EQ(tags[0][0], 'P') << paragraph;
    ++paragraphs;
    at = end + 2;
  }
  EXPECT_EQ(paragraphs, 40u);
}

TEST(DuplicatesCommand, HouseholdsWritesTheListTheScreenWrites) {
  TempDir dir;
  prepare(dir.path);
  const CommandRun r = run_command(dir.path, {"households", "MAIL", "MIXED", "HOMES"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "households HOMES: 4 of 6 addresses, one a household\n");
  QnbOptions options{{"MAIL"}, {{"QNB_FREE_BYTES", "5000000"}}, false, true, 60};
  const QnbRun screens = run_qnb_in(dir.path,
                                    "\"L\" \"O\" \"MIXED\" <RET> \"SCREEN\" <RET> <SPACE> <ESC> <ESC> \"N\" \"Y\" <SPACE>",
                                    options);
  ASSERT_EQ(screens.exit_code, 0);
  const std::string list = read_text_file(dir / "HOMES.LST");
  EXPECT_EQ(list, read_text_file(dir / "SCREEN.LST"));
  // 7, 3 and 1 share a door and 1 is kept, in its place; 8 is deleted.
  ASSERT_EQ(list.size(), 266u + 2 * 4);
  EXPECT_EQ(list.substr(266), std::string("\x02\x00\x04\x00\x01\x00\x05\x00", 8));
}

TEST(DuplicatesCommand, UsageErrorsAndRefusals) {
  TempDir dir;
  prepare(dir.path);
  const std::string mixed = read_text_file(dir / "MIXED.LST");
  struct Case {
    std::vector<std::string> args;
    std::string error;
    int code;
  } cases[] = {
      {{"duplicates"}, "qnb: missing operand: duplicates takes DATABASE", 2},
      {{"duplicates", "MAIL", "MORE"}, "qnb: unexpected operand MORE", 2},
      {{"duplicates", "--household", "MAIL"}, "qnb: unknown option --household", 2},
      {{"households", "MAIL", "MIXED"}, "qnb: missing operand: households takes DATABASE LIST NAME", 2},
      {{"households", "MAIL", "MIXED", "MIXED"}, "qnb: MIXED is the LIST being read", 1},
      {{"households", "MAIL", "NOLIST", "HOMES"}, "qnb: ", 1},
      {{"duplicates", "CLUB"}, "qnb: QNB Database CLUB not found", 1},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& a : c.args) words += " '" + a + "'";
    SCOPED_TRACE(words);
    const CommandRun r = run_command(dir.path, c.args);
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_EQ(r.first_error().substr(0, c.error.size()), c.error) << r.err;
  }
  EXPECT_EQ(read_text_file(dir / "MIXED.LST"), mixed);
  EXPECT_FALSE(std::filesystem::exists(dir / "HOMES.LST"));
  const CommandRun help = run_command(dir.path, {"households", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("usage: qnb households [OPTION]... DATABASE LIST NAME", 0), 0u) << help.out;
}

}  // namespace
