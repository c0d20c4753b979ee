// Stopping the program at any moment loses nothing and leaves the last-name
// index whole. A session adding addresses (with Auto save on and off) is
// killed just before each of its writes in turn; after every kill the
// files are checked by a walker of their own, the database is opened and
// added to by a second session, and checked again.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/db_files.h"
#include "tests/e2e/run_qnb.h"

namespace fs = std::filesystem;

namespace {

constexpr int k_killed = 128 + 9;
constexpr int k_slots = 20;

struct Typed {
  std::string first, last, street1, street2, zip;
};

// Two JOHN SMITHs at one zip code: the second is a duplicate, stored after
// the question.
const std::vector<Typed> k_first_session = {
    {"JOHN", "SMITH", "1 MAIN ST", "APT 1", "11111"}, {"MARY", "JONES", "2 OAK AVE", "", "22222"},
    {"JOHN", "SMITH", "3 ELM RD", "REAR", "11111"},   {"ANA", "LEE", "4 PINE LN", "", "33333"},
    {"PAUL", "SMITH", "5 BAY ST", "UNIT 5", "44444"}, {"ZOE", "JONES", "6 HILL CT", "", "55555"},
};
// Names already in the index, so that a stale key would make chains cross.
const std::vector<Typed> k_second_session = {
    {"KIM", "SMITH", "7 LAKE DR", "FLOOR 2", "66666"},
    {"LOU", "JONES", "8 PARK PL", "", "77777"},
};

std::string typed_keys(const Typed& a) {
  // Title, First name, Middle initial, Last name, Street lines 1 and 2, City,
  // State, Zip code.
  return "<TAB> \"" + a.first + "\" <TAB> <TAB> \"" + a.last + "\" <TAB> \"" + a.street1 + "\" <TAB> \"" +
         a.street2 + "\" <TAB> <TAB> <TAB> <TAB> \"" + a.zip + "\" <END> ";
}

// From the main menu: Add, the addresses, and out of the program.
std::string session_keys(const std::vector<Typed>& addresses, bool auto_save, const std::string& first_key) {
  std::string keys = first_key + " \"A\" \"A\" ";
  if (!auto_save) keys += "<F9> \"N\" <SPACE> ";
  for (size_t i = 0; i < addresses.size(); ++i) {
    keys += typed_keys(addresses[i]);
    if (&addresses == &k_first_session && i == 2) keys += "\"Y\" ";  // the duplicate question
  }
  return keys + "<ESC> <ESC> <ESC> \"N\" \"Y\" <SPACE>";
}

unsigned u16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
uint32_t u32(const std::string& b, size_t at) { return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16; }

std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

struct Address {
  std::string first, last, street1, street2, zip;
  unsigned status, key_slot, next;
};

// The database as the files hold it, read without the program's code.
struct Files {
  unsigned slots = 0, unique = 0, next_address = 0;
  std::vector<Address> addresses;  // index n - 1
  std::vector<std::string> slot_names;
  std::vector<unsigned> heads;

  explicit Files(const fs::path& dir) {
    const std::string qn1 = read_text_file(dir / "MAIL.QN1");
    const std::string qn2 = read_text_file(dir / "MAIL.QN2");
    const std::string qn3 = read_text_file(dir / "MAIL.QN3");
    slots = u16(qn1, 2);
    unique = u16(qn1, 4);
    next_address = u16(qn1, 14);
    for (unsigned n = 1; n < next_address; ++n) {
      const size_t at = 64 + (n - 1) * 148;
      if (at + 148 > qn1.size()) break;
      const std::string r = qn1.substr(at, 148);
      Address a{trimmed(r.substr(10, 15)), trimmed(r.substr(26, 20)), trimmed(r.substr(46, 30)), "",
                trimmed(r.substr(98, 5)),  static_cast<unsigned char>(r[123]),  u16(r, 124), u16(r, 126)};
      const uint32_t street2 = u32(r, 128);
      if (street2 != 0 && street2 * 30 <= qn3.size()) a.street2 = trimmed(qn3.substr((street2 - 1) * 30, 30));
      addresses.push_back(a);
    }
    for (unsigned s = 0; s < slots && (s + 1) * 22 <= qn2.size(); ++s) {
      slot_names.push_back(qn2.substr(s * 22, 20));
      heads.push_back(u16(qn2, s * 22 + 20));
    }
  }

  static bool in_use(const std::string& name) { return name[0] != 0 && name[0] != 2; }

  // Every head and link names a present address of the slot's name that
  // names the slot; no chain meets another or itself. Returns what is wrong.
  std::string sound(std::set<unsigned>* linked) const {
    for (size_t s = 0; s < slot_names.size(); ++s) {
      if (!in_use(slot_names[s])) continue;
      const std::string name = trimmed(slot_names[s]);
      for (unsigned p = heads[s]; p != 0; p = addresses[p - 1].next) {
        const std::string where = "slot " + std::to_string(s + 1) + " (" + name + ") reaches #" + std::to_string(p);
        if (p > addresses.size()) return where + ", never given out";
        const Address& a = addresses[p - 1];
        if (a.status == 2) return where + ", deleted";
        if (a.last != name) return where + ", named " + a.last;
        if (a.key_slot != s + 1) return where + ", which names slot " + std::to_string(a.key_slot);
        if (!linked->insert(p).second) return where + " twice";
      }
    }
    return "";
  }

  // Sound, and every present address is in its chain, each name has one
  // slot and the count of names is right.
  std::string consistent() const {
    std::set<unsigned> linked;
    if (std::string fault = sound(&linked); !fault.empty()) return fault;
    for (unsigned n = 1; n <= addresses.size(); ++n)
      if (addresses[n - 1].status != 2 && !linked.count(n)) return "#" + std::to_string(n) + " is in no chain";
    std::set<std::string> names;
    for (const std::string& s : slot_names)
      if (in_use(s) && !names.insert(s).second) return "two slots for " + trimmed(s);
    if (names.size() != unique) return "unique_lastnames " + std::to_string(unique) + " for " +
                                       std::to_string(names.size()) + " names";
    return "";
  }

  // How many of the typed addresses are stored, in order; -1 when the file
  // holds something else.
  int stored_prefix(const std::vector<Typed>& typed, size_t from = 0) const {
    size_t i = from;
    for (; i < addresses.size(); ++i) {
      const size_t t = i - from;
      if (t >= typed.size()) return -1;
      const Address& a = addresses[i];
      const Typed& e = typed[t];
      if (a.status == 2 || a.first != e.first || a.last != e.last || a.street1 != e.street1 ||
          a.street2 != e.street2 || a.zip != e.zip)
        return -1;
    }
    return static_cast<int>(i - from);
  }
};

TEST(KillE2E, StoppedBeforeAnyWriteTheDatabaseLosesNothingAndStaysIndexed) {
  int kills = 0;
  for (const bool auto_save : {true, false}) {
    int committed = 0;  // addresses a kill at an earlier write already left stored
    bool finished = false;
    for (int k = 1; k < 400 && !finished; ++k) {
      const std::string what = std::string(auto_save ? "auto save on" : "auto save off") + ", killed before write " +
                               std::to_string(k);
      TempDir dir;
      write_empty_database(dir.path, "MAIL", k_slots);
      QnbOptions options;
      options.args = {"MAIL"};
      options.timeout_seconds = 20;
      options.env = {{"QNB_TEST_KILL_AT_WRITE", std::to_string(k)}};
      const QnbRun first = run_qnb_in(dir.path, session_keys(k_first_session, auto_save, ""), options);
      finished = first.exit_code != k_killed;
      if (finished) {
        ASSERT_EQ(first.exit_code, 0) << what;
      } else {
        ++kills;
      }

      const Files killed(dir.path);
      std::set<unsigned> linked;
      EXPECT_EQ(killed.sound(&linked), "") << what;
      const int stored = killed.stored_prefix(k_first_session);
      ASSERT_GE(stored, committed) << what << ": an address stored before is gone";
      committed = stored;

      // Opened again and added to: the index is whole, everything is there.
      options.env.clear();
      // "Z" closes the notice of a rebuilt index, or beeps at the main menu.
      const QnbRun second = run_qnb_in(dir.path, session_keys(k_second_session, true, "\"Z\""), options);
      ASSERT_EQ(second.exit_code, 0) << what;
      const Files after(dir.path);
      EXPECT_EQ(after.consistent(), "") << what;
      EXPECT_EQ(after.stored_prefix(k_second_session, static_cast<size_t>(stored)),
                static_cast<int>(k_second_session.size()))
          << what;
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(committed, static_cast<int>(k_first_session.size()));
  }
  std::cout << "kill test: " << kills << " adding sessions killed, each before a different write\n";
  EXPECT_GT(kills, 40);
}

// On the Modify screen: #1 renamed from SMITH to JONES, #2 deleted, the
// delete undone.
constexpr const char* k_modify_session =
    "\"A\" \"M\" <F1> <TAB> <TAB> <TAB> \"JONES\" <END> <SPACE> <F5> \"Y\" <SPACE> <F9> <SPACE> "
    "<ESC> <ESC> <ESC> \"N\" \"Y\" <SPACE>";

TEST(KillE2E, StoppedWhileChangingDeletingAndUndoingNothingElseChanges) {
  int kills = 0;
  bool finished = false;
  for (int k = 1; k < 400 && !finished; ++k) {
    const std::string what = "modify session killed before write " + std::to_string(k);
    TempDir dir;
    write_empty_database(dir.path, "MAIL", k_slots);
    QnbOptions options;
    options.args = {"MAIL"};
    options.timeout_seconds = 20;
    ASSERT_EQ(run_qnb_in(dir.path, session_keys(k_first_session, true, ""), options).exit_code, 0);
    options.env = {{"QNB_TEST_KILL_AT_WRITE", std::to_string(k)}};
    const QnbRun modify = run_qnb_in(dir.path, k_modify_session, options);
    finished = modify.exit_code != k_killed;
    if (finished) {
      ASSERT_EQ(modify.exit_code, 0) << what;
    } else {
      ++kills;
    }

    const Files killed(dir.path);
    std::set<unsigned> linked;
    EXPECT_EQ(killed.sound(&linked), "") << what;
    ASSERT_EQ(killed.addresses.size(), k_first_session.size()) << what;
    // Each address as typed, or as the session left it so far.
    for (size_t i = 0; i < killed.addresses.size(); ++i) {
      const Address& a = killed.addresses[i];
      const Typed& t = k_first_session[i];
      EXPECT_TRUE(a.status != 2 || i == 1) << what << ": #" << i + 1 << " deleted";
      EXPECT_TRUE(a.last == t.last || (i == 0 && a.last == "JONES")) << what << ": #" << i + 1 << " " << a.last;
      EXPECT_EQ(a.first + a.street1 + a.street2 + a.zip, t.first + t.street1 + t.street2 + t.zip) << what;
    }
    if (finished) {
      EXPECT_EQ(killed.addresses[1].status, 0u) << "the delete was undone";
    }

    options.env.clear();
    ASSERT_EQ(run_qnb_in(dir.path, session_keys(k_second_session, true, "\"Z\""), options).exit_code, 0) << what;
    const Files after(dir.path);
    EXPECT_EQ(after.consistent(), "") << what;
    EXPECT_EQ(after.addresses.size(), k_first_session.size() + k_second_session.size()) << what;
  }
  EXPECT_TRUE(finished);
  std::cout << "kill test: " << kills << " modify sessions killed, each before a different write\n";
  EXPECT_GT(kills, 10);
}

// An unattended import of a comma file, addresses gathered and written
// together: killed before each of its writes in turn, the files stay sound
// and hold a first part of the file's addresses, never a later one alone.
// SMITH and JONES come again and again, so that gathered addresses meet
// keys not yet written.
const std::vector<Typed> k_imported = {
    {"JOHN", "SMITH", "1 MAIN ST", "APT 1", "11111"},  {"MARY", "JONES", "2 OAK AVE", "", "22222"},
    {"ANA", "LEE", "4 PINE LN", "", "33333"},          {"PAUL", "SMITH", "5 BAY ST", "UNIT 5", "44444"},
    {"ZOE", "JONES", "6 HILL CT", "", "55555"},        {"TOM", "KING", "7 LAKE DR", "REAR", "66666"},
    {"EVE", "SMITH", "8 PARK PL", "", "77777"},        {"IAN", "MOSS", "9 ELM RD", "FLOOR 3", "88888"},
};

std::string import_file(const std::vector<Typed>& addresses) {
  std::string out;
  for (const Typed& a : addresses)
    out += "\"\",\"" + a.first + "\",\"\",\"" + a.last + "\",\"" + a.street1 + "\",\"" + a.street2 +
           "\",\"\",\"\",\"\",\"" + a.zip + "\"\r\n";
  return out;
}

TEST(KillE2E, StoppedWhileImportingTheIndexStaysWhole) {
  int kills = 0;
  int committed = 0;
  bool finished = false;
  for (int k = 1; k < 200 && !finished; ++k) {
    const std::string what = "import killed before write " + std::to_string(k);
    TempDir dir;
    write_empty_database(dir.path, "MAIL", k_slots);
    std::ofstream(dir.path / "PEOPLE.QNB", std::ios::binary) << import_file(k_imported);
    QnbOptions options;
    options.args = {"MAIL"};
    options.timeout_seconds = 20;
    options.env = {{"QNB_TEST_KILL_AT_WRITE", std::to_string(k)}};
    // Comma format, duplicate checking off, the file imported unattended.
    const std::string keys = "\"T\" \"F\" \"J\" \"D\" \"N\" <SPACE> \"I\" \"PEOPLE\" <RET> \"N\" <END> <SPACE>"
                             " <ESC> <ESC> \"N\" \"Y\" <SPACE>";
    const QnbRun import = run_qnb_in(dir.path, keys, options);
    finished = import.exit_code != k_killed;
    if (finished) {
      ASSERT_EQ(import.exit_code, 0) << what;
    } else {
      ++kills;
    }

    const Files killed(dir.path);
    std::set<unsigned> linked;
    EXPECT_EQ(killed.sound(&linked), "") << what;
    const int stored = killed.stored_prefix(k_imported);
    ASSERT_GE(stored, committed) << what << ": an address stored before is gone";
    committed = stored;

    options.env.clear();
    ASSERT_EQ(run_qnb_in(dir.path, session_keys(k_second_session, true, "\"Z\""), options).exit_code, 0) << what;
    const Files after(dir.path);
    EXPECT_EQ(after.consistent(), "") << what;
    EXPECT_EQ(after.stored_prefix(k_second_session, static_cast<size_t>(stored)),
              static_cast<int>(k_second_session.size()))
        << what;
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(committed, static_cast<int>(k_imported.size()));
  std::cout << "kill test: " << kills << " imports killed, each before a different write\n";
  EXPECT_GT(kills, 8);
}

}  // namespace
