// The sort over a table of addresses standing in for a list and a database:
// the order of sort records, the work area's capacity, the memory and disk
// paths against an independent reference sort, and the ways a disk sort
// can end early.
#include "lists/sort.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "db/address_fields.h"
#include "platform/dos_file.h"

namespace {

// The list's entries and the addresses they name (index = address number).
std::vector<uint16_t> entries;
std::vector<AddressForm> addresses;
std::vector<uint16_t> emitted;
int stops_after_runs = -1;  // stop when asked this many times (-1: never)
int stop_calls = 0;
int fail_emit_at = -1;

void read_block(void*, uint16_t block, uint16_t* out) {
  for (int i = 0; i < 256; ++i) {
    const size_t p = static_cast<size_t>(block) * 256 + static_cast<size_t>(i);
    out[i] = p < entries.size() ? entries[p] : uint16_t{0xBEEF};
  }
}

void fetch(void*, uint16_t n, AddressForm& form) { form = n < addresses.size() ? addresses[n] : blank_form(); }

bool emit(void*, uint16_t index, uint16_t address) {
  if (static_cast<int>(index) == fail_emit_at) return false;
  EXPECT_EQ(index, emitted.size());
  emitted.push_back(address);
  return true;
}

bool stop(void*) { return ++stop_calls == stops_after_runs; }

void put(AddressForm& form, int field, const std::string& text) {
  std::memcpy(form.data() + k_address_field[field].offset, text.data(),
              std::min<size_t>(text.size(), static_cast<size_t>(k_address_field[field].width)));
}

// Address n with a last name, first name and zip code; a name "-" makes
// the address deleted (its form is all spaces).
uint16_t add_address(const std::string& last, const std::string& first = "", const std::string& zip = "") {
  AddressForm f = blank_form();
  if (last != "-") {
    put(f, 4, last);
    put(f, 2, first);
    put(f, 10, zip);
  }
  addresses.push_back(f);
  return static_cast<uint16_t>(addresses.size() - 1);
}

SortJob job_for(const char* codes, const char* directions, bool case_sensitive = false) {
  SortJob job;
  for (int i = 0; i < k_sort_keys; ++i) {
    job.keys[i].code = codes[i] ? codes[i] : ' ';
    job.keys[i].direction = directions[i] ? directions[i] : 'A';
    if (!codes[i]) break;
  }
  job.case_sensitive = case_sensitive;
  job.count = static_cast<uint16_t>(entries.size());
  job.read_block = read_block;
  job.fetch = fetch;
  job.emit = emit;
  job.stop = stop;
  // Runs of the DOS work area, unless a test asks for today's.
  job.run_bytes = k_sort_area_bytes;
  return job;
}

void reset_data() {
  entries.clear();
  addresses.assign(1, blank_form());
  emitted.clear();
  stops_after_runs = -1;
  stop_calls = 0;
  fail_emit_at = -1;
}

class SortTest : public ::testing::Test {
protected:
  void SetUp() override {
    reset_data();
    dos_set_disk_room(-1);
    old_dir_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() / ("qnb_sort_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    dos_set_disk_room(-1);
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }
  // What the sort left in the current directory.
  std::vector<std::string> files_left() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }

  std::filesystem::path dir_, old_dir_;
};

TEST_F(SortTest, RecordSizeAndCapacity) {
  struct Case {
    const char* codes;
    size_t record_size;
    uint32_t capacity;
  };
  const Case cases[] = {
      {"L", 17, 1792}, {"Z", 11, 2816}, {"LF", 32, 768}, {"LC12", 62, 512}, {"V", 3, 10496},
      {"T", 12, 2560}, {"S", 4, 7936},  {"A", 5, 6144},  {"L 3", 17, 1792},  // keys after a blank one do not count
  };
  for (const Case& c : cases) {
    SortKeys keys;
    for (int i = 0; c.codes[i] && i < k_sort_keys; ++i) keys[i].code = c.codes[i];
    EXPECT_EQ(sort_record_size(keys), c.record_size) << c.codes;
    EXPECT_EQ(sort_capacity(sort_record_size(keys)), c.capacity) << c.codes;
  }
  for (char code : std::string("9#lQ")) EXPECT_FALSE(sort_code_valid(code)) << code;
  for (char code : std::string(" TFLCSZA123456VWXY")) EXPECT_TRUE(sort_code_valid(code)) << code;
}

TEST_F(SortTest, KeyTexts) {
  AddressForm f = blank_form();
  put(f, 4, "mcDonald-Fitzgerald");
  put(f, 10, "12345");
  put(f, 11, "6789");
  SortKeys keys;
  keys[0] = {'L', 'A'};
  keys[1] = {'Z', 'D'};
  uint8_t out[24];
  make_sort_keys(keys, f, false, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 15), "MCDONALD-FITZGE");
  for (int i = 0; i < 9; ++i) EXPECT_EQ(out[15 + i], 255 - static_cast<uint8_t>("123456789"[i])) << i;
  make_sort_keys(keys, f, true, out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 15), "mcDonald-Fitzge");
}

// Expected: groups of addresses in order; within a group any order.
using Groups = std::vector<std::vector<uint16_t>>;

void expect_groups(const std::vector<uint16_t>& got, const Groups& want, const std::string& what) {
  size_t at = 0;
  for (const auto& group : want) {
    ASSERT_LE(at + group.size(), got.size()) << what;
    std::vector<uint16_t> part(got.begin() + static_cast<long>(at), got.begin() + static_cast<long>(at + group.size()));
    std::vector<uint16_t> sorted_group = group;
    std::sort(part.begin(), part.end());
    std::sort(sorted_group.begin(), sorted_group.end());
    EXPECT_EQ(part, sorted_group) << what << " at " << at;
    at += group.size();
  }
  EXPECT_EQ(at, got.size()) << what;
}

TEST_F(SortTest, OrderingTable) {
  const uint16_t jones = add_address("Jones", "Amy", "20000");
  const uint16_t smith_lower = add_address("smith", "Bob", "10000");
  const uint16_t smith_upper = add_address("SMITH", "Cy", "10000");
  const uint16_t adams = add_address("Adams", "Dan", "10000");
  const uint16_t gone = add_address("-");
  // Equal in their first 15 characters: the key stops there.
  const uint16_t long1 = add_address("Wolfeschlegelsteinz", "", "30000");
  const uint16_t long2 = add_address("Wolfeschlegelsteina", "", "30000");
  const uint16_t zed = add_address("Zed", "Eve", "20000");
  entries = {jones, smith_lower, smith_upper, adams, gone, long1, long2, zed};

  struct Case {
    const char* codes;
    const char* directions;
    bool case_sensitive;
    Groups want;
  };
  const Case cases[] = {
      {"L", "A", false, {{gone}, {adams}, {jones}, {smith_lower, smith_upper}, {long1, long2}, {zed}}},
      {"L", "D", false, {{zed}, {long1, long2}, {smith_lower, smith_upper}, {jones}, {adams}, {gone}}},
      {"L", "A", true, {{gone}, {adams}, {jones}, {smith_upper}, {long1, long2}, {zed}, {smith_lower}}},
      // Zip ascending, and within one zip code the last names from Z to A.
      {"ZL", "AD", false, {{gone}, {smith_lower, smith_upper}, {adams}, {zed}, {jones}, {long1, long2}}},
      {"ZF", "AA", false, {{gone}, {smith_lower}, {smith_upper}, {adams}, {jones}, {zed}, {long1, long2}}},
      // A blank second key: the third counts for nothing.
      {"Z F", "A D", false, {{gone}, {smith_lower, smith_upper, adams}, {jones, zed}, {long1, long2}}},
      {"F", " ", false, {{gone, long1, long2}, {jones}, {smith_lower}, {smith_upper}, {adams}, {zed}}},
  };
  for (const Case& c : cases) {
    emitted.clear();
    SortJob job = job_for(c.codes, c.directions, c.case_sensitive);
    for (auto& k : job.keys) {
      if (k.direction == ' ') k.direction = 'A';
    }
    const SortResult r = sort_entries(job);
    EXPECT_EQ(r.outcome, SortOutcome::sorted) << c.codes;
    EXPECT_FALSE(r.on_disk);
    expect_groups(emitted, c.want, std::string(c.codes) + "/" + c.directions);
  }
}

TEST_F(SortTest, HolesAreDroppedAndPastTheCountIgnored) {
  const uint16_t b = add_address("B");
  const uint16_t a = add_address("A");
  entries = {0, b, 0, 0, a, 0};
  SortJob job = job_for("L", "A");
  job.count = 5;  // the sixth entry lies past the count
  const SortResult r = sort_entries(job);
  EXPECT_EQ(r.outcome, SortOutcome::sorted);
  EXPECT_EQ(r.emitted, 2);
  EXPECT_EQ(emitted, (std::vector<uint16_t>{a, b}));

  entries = {0, 0, 0};
  emitted.clear();
  EXPECT_EQ(sort_entries(job_for("L", "A")).emitted, 0);
  EXPECT_TRUE(emitted.empty());
  entries.clear();
  EXPECT_EQ(sort_entries(job_for("L", "A")).outcome, SortOutcome::sorted);
}

// n entries naming random addresses (some deleted, some twice, some holes).
void random_list(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  const size_t pool = n / 2 + 1;
  for (size_t i = 0; i < pool; ++i) {
    std::string last;
    const size_t length = 1 + random() % 19;
    for (size_t j = 0; j < length; ++j) {
      const char letters[] = "aAbBcCdDeEzZ -";
      last += letters[random() % (sizeof letters - 1)];
    }
    if (random() % 50 == 0) last = "-";
    std::string first(1, static_cast<char>('A' + random() % 26));
    add_address(last, first, std::to_string(10000 + random() % 90000));
  }
  for (size_t i = 0; i < n; ++i) {
    entries.push_back(random() % 40 == 0 ? uint16_t{0} : static_cast<uint16_t>(1 + random() % pool));
  }
}

// Keys worked out here from the forms, upper-cased, descending as 255 - b.
std::string reference_key(uint16_t n, const std::vector<std::pair<int, char>>& fields) {
  std::string key;
  for (const auto& [field, direction] : fields) {
    const int width = field == 4 ? 15 : field == 10 ? 9 : k_address_field[field].width;
    for (int i = 0; i < width; ++i) {
      char c = addresses[n][static_cast<size_t>(k_address_field[field].offset + i)];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      key += direction == 'D' ? static_cast<char>(255 - static_cast<unsigned char>(c)) : c;
    }
  }
  return key;
}

void expect_reference_order(const std::vector<std::pair<int, char>>& fields) {
  std::vector<uint16_t> want;
  for (uint16_t e : entries) {
    if (e != 0) want.push_back(e);
  }
  // Each address's key made once: the lists run to 65,000 entries. Strings
  // compare their bytes as unsigned, as the sort does.
  std::vector<std::string> keys(addresses.size());
  for (size_t n = 0; n < addresses.size(); ++n) keys[n] = reference_key(static_cast<uint16_t>(n), fields);
  auto key = [&](uint16_t n) -> const std::string& { return keys[n]; };
  std::stable_sort(want.begin(), want.end(), [&](uint16_t a, uint16_t b) { return key(a) < key(b); });
  ASSERT_EQ(emitted.size(), want.size());
  // Equal keys may come in any order: compare the keys, then the addresses as sets.
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(key(emitted[i]), key(want[i])) << "position " << i;
  std::vector<uint16_t> a = emitted, b = want;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
}

TEST_F(SortTest, JustBelowTheCapacityInMemoryAtItOnDisk) {
  for (const size_t n : {size_t{1791}, size_t{1792}}) {
    reset_data();
    random_list(n, static_cast<unsigned>(n));
    const SortResult r = sort_entries(job_for("L", "A"));
    EXPECT_EQ(r.outcome, SortOutcome::sorted);
    EXPECT_EQ(r.on_disk, n == 1792) << n;
    EXPECT_EQ(r.runs, 1u);
    expect_reference_order({{4, 'A'}});
    EXPECT_TRUE(files_left().empty()) << n;
  }
}

TEST_F(SortTest, ManyRunsMergedOnDisk) {
  // Last name then first name: runs of 768, the last one short.
  random_list(5000, 7);
  SortResult r = sort_entries(job_for("LF", "DA"));
  EXPECT_EQ(r.outcome, SortOutcome::sorted);
  EXPECT_TRUE(r.on_disk);
  EXPECT_EQ(r.runs, 7u);
  expect_reference_order({{4, 'D'}, {2, 'A'}});
  EXPECT_TRUE(files_left().empty());

  // Runs of exactly c entries, and the same order as in memory.
  entries.resize(768 * 3);
  emitted.clear();
  r = sort_entries(job_for("LF", "AA"));
  EXPECT_EQ(r.runs, 3u);
  expect_reference_order({{4, 'A'}, {2, 'A'}});
}

TEST_F(SortTest, TodaysAreaSortsALongListInOneRunWithoutWorkFiles) {
  // 65,000 entries and 300 holes: past the DOS area, so the user is told it
  // is on disk, but one run, the same order as in DOS runs, and no work
  // file (a directory that does not exist would refuse one).
  random_list(65000, 19);
  for (size_t i = 0; i < 300; ++i) entries[i * 211] = 0;
  SortJob job = job_for("LF", "DA");
  job.run_bytes = k_sort_run_bytes;
  job.work_beside = "NOWHERE\\LIST.LST";
  const SortResult r = sort_entries(job);
  EXPECT_EQ(r.outcome, SortOutcome::sorted);
  EXPECT_TRUE(r.on_disk);
  EXPECT_EQ(r.runs, 1u);
  expect_reference_order({{4, 'D'}, {2, 'A'}});
  EXPECT_TRUE(files_left().empty());
  // Keys longer than the bytes held beside each record.
  emitted.clear();
  SortJob longer = job_for("LFZ", "DAD");
  longer.run_bytes = k_sort_run_bytes;
  EXPECT_EQ(sort_entries(longer).outcome, SortOutcome::sorted);
  expect_reference_order({{4, 'D'}, {2, 'A'}, {10, 'D'}});

  // A stop asked after the only run has nothing left to stop.
  emitted.clear();
  stop_calls = 0;
  stops_after_runs = 1;
  EXPECT_EQ(sort_entries(job).outcome, SortOutcome::sorted);
  EXPECT_EQ(stop_calls, 1);

  // An area between the two: runs of its size.
  emitted.clear();
  job.work_beside.clear();
  job.run_bytes = 32u * 20000;
  stops_after_runs = -1;
  const SortResult runs = sort_entries(job);
  EXPECT_EQ(runs.outcome, SortOutcome::sorted);
  EXPECT_EQ(runs.runs, 4u);
  expect_reference_order({{4, 'D'}, {2, 'A'}});
  EXPECT_TRUE(files_left().empty());
}

TEST_F(SortTest, OnEqualKeysTheLaterRunComesFirst) {
  // Three runs of 768 on disk, five names repeated: address p + 1 is entry
  // p, so its run is p / 768.
  for (size_t p = 0; p < 768 * 3; ++p) {
    add_address(std::string(1, static_cast<char>('A' + (p * 7) % 5)), "SAME");
    entries.push_back(static_cast<uint16_t>(p + 1));
  }
  const SortResult r = sort_entries(job_for("LF", "AA"));
  ASSERT_EQ(r.outcome, SortOutcome::sorted);
  ASSERT_TRUE(r.on_disk);
  ASSERT_EQ(r.runs, 3u);
  expect_reference_order({{4, 'A'}, {2, 'A'}});
  auto run_of = [](uint16_t address) { return (address - 1u) / 768u; };
  auto name_of = [](uint16_t address) { return addresses[address].data()[k_address_field[4].offset]; };
  for (size_t i = 1; i < emitted.size(); ++i) {
    if (name_of(emitted[i - 1]) != name_of(emitted[i])) continue;
    EXPECT_GE(run_of(emitted[i - 1]), run_of(emitted[i])) << "position " << i;
  }
}

TEST_F(SortTest, StoppingBetweenRunsEmitsNothing) {
  random_list(2000, 3);
  stops_after_runs = 1;
  SortResult r = sort_entries(job_for("L", "A"));
  EXPECT_EQ(r.outcome, SortOutcome::stopped);
  EXPECT_TRUE(emitted.empty());
  EXPECT_TRUE(files_left().empty());

  // Asked after the last run, there is nothing left to stop: it completes,
  // as a sort in memory does.
  stop_calls = 0;
  stops_after_runs = 2;
  r = sort_entries(job_for("L", "A"));
  EXPECT_EQ(r.outcome, SortOutcome::sorted);
  expect_reference_order({{4, 'A'}});

  entries.resize(100);
  emitted.clear();
  stop_calls = 0;
  stops_after_runs = 1;
  r = sort_entries(job_for("L", "A"));
  EXPECT_EQ(r.outcome, SortOutcome::sorted);
  EXPECT_EQ(stop_calls, 1);
  expect_reference_order({{4, 'A'}});
}

TEST_F(SortTest, FullDiskAndMissingWorkFilesLeaveNothingEmitted) {
  random_list(4000, 11);
  // Room for the first runs' merges but not for the later ones.
  for (const long long room : {0LL, 17LL * 1792, 17LL * 1792 * 2}) {
    emitted.clear();
    dos_set_disk_room(room);
    const SortResult r = sort_entries(job_for("L", "A"));
    dos_set_disk_room(-1);
    EXPECT_EQ(r.outcome, SortOutcome::disk_full) << room;
    EXPECT_TRUE(emitted.empty()) << room;
    EXPECT_TRUE(files_left().empty()) << room;
  }

  // Beside a file in a directory that does not exist: no work file can be made.
  SortJob nowhere = job_for("L", "A");
  nowhere.work_beside = "NOWHERE\\LIST.LST";
  const SortResult r = sort_entries(nowhere);
  EXPECT_EQ(r.outcome, SortOutcome::disk_full);
  EXPECT_TRUE(emitted.empty());
  EXPECT_TRUE(files_left().empty());
}

TEST_F(SortTest, WorkFilesNeverMeetAUsersFilesOrFollowASymlink) {
  random_list(2000, 3);
  { std::ofstream(dir_ / "TEMP0") << "mine"; }
  std::filesystem::create_symlink(dir_ / "target", dir_ / "TEMP1");
  std::filesystem::create_symlink(dir_ / "target", dir_ / ".qnb-link");
  const SortResult r = sort_entries(job_for("L", "A"));
  EXPECT_EQ(r.outcome, SortOutcome::sorted);
  EXPECT_TRUE(r.on_disk);
  EXPECT_EQ(emitted.size(), static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [](uint16_t e) { return e != 0; })));
  std::vector<std::string> left = files_left();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".qnb-link", "TEMP0", "TEMP1"}));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "target"));
  std::ifstream in(dir_ / "TEMP0");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "mine");
}

TEST_F(SortTest, AFailedWriteBackStops) {
  random_list(300, 5);
  fail_emit_at = 10;
  EXPECT_EQ(sort_entries(job_for("L", "A")).outcome, SortOutcome::emit_failed);
  EXPECT_EQ(emitted.size(), 10u);
  entries.clear();
  random_list(2000, 5);
  emitted.clear();
  EXPECT_EQ(sort_entries(job_for("L", "A")).outcome, SortOutcome::emit_failed);
  EXPECT_TRUE(files_left().empty());
}

}  // namespace
