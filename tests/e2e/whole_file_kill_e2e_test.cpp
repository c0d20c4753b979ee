// Files the program writes whole (lists after a sort, an update, a merge or
// a create, forms, QNB.SET, exports, labels printed to disk) and Undo Import, stopped at every
// moment: the session is killed just before each of its writes in turn, and
// every file it touches must then be the old one or the new one byte for
// byte. The next session removes what the killed one left half written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "db/address_codec.h"
#include "db/address_operations.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "tests/e2e/db_check.h"
#include "tests/e2e/run_qnb.h"
#include "tests/lists/list_bytes.h"

namespace fs = std::filesystem;
using list_bytes::blank_criteria;
using list_bytes::criterion;
using list_bytes::entries;
using list_bytes::header;

namespace {

constexpr int k_killed = 128 + 9;
const std::string k_leave = " <ESC> \"N\" \"Y\" <SPACE>";


// MAIL with ten addresses, stored by the program's own code; the change
// counter is 1.
void build_mail(const fs::path& dir) {
  setenv("QNB_DRIVE_T", dir.c_str(), 1);
  db_path = "T:\\MAIL";
  split_database_path();
  max_addresses = 50;
  key_table_size = 50;
  ASSERT_TRUE(create_database_files());
  address_handle = open_database_file(1);
  key_handle = open_database_file(2);
  long_field_handle = open_database_file(3);
  ASSERT_TRUE(read_control_record());
  const char* last[] = {"Smith", "Jones", "Brown", "Lee", "King", "Adams", "Young", "Clark", "Hall", "Allen"};
  for (int i = 0; i < 10; ++i) {
    AddressForm form = blank_form();
    const std::string name = last[i];
    name.copy(form.data() + k_address_field[4].offset, name.size());
    const std::string state = i % 2 ? "NY" : "TX";
    state.copy(form.data() + k_address_field[9].offset, 2);
    ASSERT_EQ(store_new_address(form), AddressResult::stored);
  }
  control_record.change_counter = 1;
  ASSERT_TRUE(write_control_record());
  close_database();
}

std::string list_of(unsigned kind, uint32_t stamp, const std::vector<unsigned>& numbers,
                    const std::string& criteria = blank_criteria()) {
  return header(kind, "MAIL", stamp) + criteria + entries(numbers);
}

std::string form_file(const std::string& description, const std::string& row) {
  std::string b = "\x14";
  b += '\0';
  b += description + std::string(40 - description.size(), ' ');
  b += "1010000100" "0000";
  return b + row + std::string(10 - row.size(), ' ');
}

// The lists every scenario starts from: ALL current, TX out of date.
void lists_and_form(const fs::path& dir) {
  write_file(dir / "ALL.LST", list_of(0, 1, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  write_file(dir / "TX.LST", list_of(1, 0, {1}, criterion('S', 1, "TX", 'E') + blank_criteria(9)));
  std::vector<unsigned> many;
  for (unsigned i = 0; i < 1800; ++i) many.push_back(10 - i % 10);
  write_file(dir / "BIG.LST", list_of(255, 1, many));
  write_file(dir / "NT.LST", list_of(255, 1, {3}));
  write_file(dir / "NEW.LST", list_of(255, 1, {4}));
  write_file(dir / "PLAIN.FRM", form_file("Plain", "L"));
  write_file(dir / "IN.QNB", "\"\",\"Ann\",\"\",\"Ross\"\r\n\"\",\"Bob\",\"\",\"Diaz\"\r\n\"\",\"Cy\",\"\",\"Ross\"\r\n");
}

struct Scenario {
  std::string name;
  std::string keys;                // from the main menu to the end of the program
  std::vector<std::string> files;  // each the old or the new one after any kill
  std::function<void(const fs::path&)> prepare = nullptr;  // after the common set-up
  std::vector<std::string> args = {"MAIL"};
};

std::string bytes_or_none(const fs::path& p) { return fs::exists(p) ? read_text_file(p) : std::string("<none>"); }

std::string leftovers(const fs::path& dir) {
  std::string found;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".qnb-", 0) == 0) found += name + " ";
  }
  return found;
}

void set_up(const fs::path& dir, const Scenario& s) {
  build_mail(dir);
  lists_and_form(dir);
  if (s.prepare) s.prepare(dir);
}

// Kills the scenario before each of its writes in turn; the number of kills.
int kill_at_every_write(const Scenario& s) {
  QnbOptions options;
  options.args = s.args;
  options.timeout_seconds = 30;
  std::map<std::string, std::string> old_bytes, new_bytes;
  {
    TempDir dir;
    set_up(dir.path, s);
    for (const std::string& f : s.files) old_bytes[f] = bytes_or_none(dir / f);
    const QnbRun run = run_qnb_in(dir.path, s.keys, options);
    EXPECT_EQ(run.exit_code, 0) << s.name;
    for (const std::string& f : s.files) {
      new_bytes[f] = bytes_or_none(dir / f);
      EXPECT_NE(new_bytes[f], old_bytes[f]) << s.name << ": " << f << " unchanged";
    }
  }
  int kills = 0;
  for (int k = 1; k < 200; ++k) {
    const std::string what = s.name + ", killed before write " + std::to_string(k);
    TempDir dir;
    set_up(dir.path, s);
    options.env = {{"QNB_TEST_KILL_AT_WRITE", std::to_string(k)}};
    const QnbRun run = run_qnb_in(dir.path, s.keys, options);
    for (const std::string& f : s.files) {
      const std::string now = bytes_or_none(dir / f);
      EXPECT_TRUE(now == old_bytes[f] || now == new_bytes[f]) << what << ": " << f << " is neither";
      if (run.exit_code != k_killed) {
        EXPECT_EQ(now, new_bytes[f]) << what << ": " << f;
      }
    }
    if (run.exit_code != k_killed) {
      EXPECT_EQ(run.exit_code, 0) << what;
      EXPECT_EQ(leftovers(dir.path), "") << what;
      return kills;
    }
    ++kills;
    // The next session opens the database and clears what this one left.
    options.env.clear();
    QnbOptions next = options;
    next.args = {"MAIL"};
    // Its keys run out at the main menu (3) when the settings did not change.
    const int code = run_qnb_in(dir.path, "\"Z\"" + k_leave, next).exit_code;
    EXPECT_TRUE(code == 0 || code == 3) << what << ": " << code;
    EXPECT_EQ(leftovers(dir.path), "") << what;
    const db_check::DbFiles db = db_check::read_database(dir.path);
    EXPECT_EQ(db_check::chains_problem(db), "") << what;
  }
  ADD_FAILURE() << s.name << " never finished";
  return kills;
}

void run_scenario(const Scenario& s) {
  const int kills = kill_at_every_write(s);
  EXPECT_GT(kills, 0) << s.name;
  std::cout << "whole-file kill test: " << s.name << ": " << kills << " kills\n";
}

TEST(WholeFileKillE2E, SortInMemoryAndOnDisk) {
  run_scenario({"sort in memory", "\"L\" \"S\" \"A\" <RET> \"L\" <END> <SPACE> <ESC>" + k_leave, {"ALL.LST"}});
  run_scenario({"sort on disk", "\"L\" \"S\" \"B\" <RET> \"L\" <END> <SPACE> <ESC>" + k_leave, {"BIG.LST"}});
}

TEST(WholeFileKillE2E, UpdateMergeAndCreateList) {
  // The old TX list stays out of date (stamp 0) unless the new one is whole.
  run_scenario({"update list", "\"L\" \"U\" \"T\" <RET> <END> <SPACE> <ESC>" + k_leave, {"TX.LST"}});
  run_scenario({"merge lists", "\"L\" \"M\" \"A\" <RET> \"T\" <RET> \"N\" \"NT\" <RET> \"Y\" <SPACE> <ESC>" + k_leave,
                {"NT.LST"}});
  run_scenario({"create list", "\"L\" \"C\" \"NEW\" <RET> \"Y\" \"A\" \"Y\" <SPACE> <ESC>" + k_leave, {"NEW.LST"}});
}

TEST(WholeFileKillE2E, SaveFormSettingsAndExport) {
  run_scenario({"save form", "\"F\" \"M\" <RET> \"Y\" <END> <RIGHT> \"F\" <END> <SPACE> <ESC>" + k_leave,
                {"PLAIN.FRM"}});
  // Another database opened: the changed settings are saved on leaving.
  run_scenario({"save settings", "\"S\" \"O\" <HOME> \"OTHER\" <C-Y> <RET> <ESC> <ESC> \"Y\" \"Y\" <SPACE>",
                {"QNB.SET"},
                [](const fs::path& dir) {
                  QnbOptions o;
                  o.args = {"MAIL"};
                  EXPECT_EQ(run_qnb_in(dir, "\"S\" \"O\" <RET> <ESC> <ESC> \"Y\" \"Y\" <SPACE>", o).exit_code, 0);
                  for (const char* ext : {".QN1", ".QN2", ".QN3"})
                    fs::copy_file(dir / (std::string("MAIL") + ext), dir / (std::string("OTHER") + ext));
                }});
  run_scenario({"export", "\"T\" \"F\" \"J\" \"E\" \"OUT\" <RET> \"Y\" \"A\" <RET> \"N\" <SPACE> <ESC>" + k_leave,
                {"OUT.QNB"},
                [](const fs::path& dir) { write_file(dir / "OUT.QNB", "an older export\r\n\x1a"); }});
}

TEST(WholeFileKillE2E, LabelsToDisk) {
  run_scenario({"labels to disk", "\"P\" <RET> <RET> \"Y\" \"P\" \"D\" \"OUT\" <RET> \"Y\" <SPACE> <ESC>" + k_leave,
                {"OUT.OUT"},
                [](const fs::path& dir) { write_file(dir / "OUT.OUT", "older labels\r\n"); }});
}

TEST(WholeFileKillE2E, UndoImport) {
  // The import and its undo in one session: the undo's deletes and commit
  // are killed as well as the import's writes. The chains are checked after
  // every kill; the ten stored before are never touched.
  Scenario s{"import and undo",
             "\"T\" \"F\" \"J\" \"I\" \"IN\" <RET> \"N\" <END> <SPACE> \"U\" \"Y\" <SPACE> <ESC>" + k_leave,
             {}};
  TempDir reference;
  set_up(reference.path, s);
  const db_check::DbFiles before = db_check::read_database(reference.path);
  QnbOptions options;
  options.args = {"MAIL"};
  int kills = 0;
  for (int k = 1; k < 300; ++k) {
    const std::string what = "import and undo, killed before write " + std::to_string(k);
    TempDir dir;
    set_up(dir.path, s);
    options.env = {{"QNB_TEST_KILL_AT_WRITE", std::to_string(k)}};
    const QnbRun run = run_qnb_in(dir.path, s.keys, options);
    options.env.clear();
    EXPECT_EQ(run_qnb_in(dir.path, "\"Z\"" + k_leave, options).exit_code, 0) << what;
    const db_check::DbFiles db = db_check::read_database(dir.path);
    EXPECT_EQ(db_check::chains_problem(db), "") << what;
    for (unsigned n = 1; n <= 10; ++n) EXPECT_EQ(db_check::record(db, n), db_check::record(before, n)) << what << " #" << n;
    EXPECT_EQ(leftovers(dir.path), "") << what;
    if (run.exit_code != k_killed) {
      EXPECT_EQ(run.exit_code, 0) << what;
      for (unsigned n = 11; n < db_check::next_address_number(db); ++n) EXPECT_EQ(db_check::status(db, n), 2u) << what;
      break;
    }
    ++kills;
  }
  EXPECT_GT(kills, 5);
  std::cout << "whole-file kill test: import and undo: " << kills << " kills\n";
}

}  // namespace
