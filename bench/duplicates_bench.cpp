// Finding the addresses of one person over databases of 6,500 and 65,000
// addresses built with the program's storage code, one address in twenty
// written a second time another way. In the same run sqlite3 finds the same
// pairs with a self-join over the same comparison keys, computed into
// columns first and indexed (neither timed); the ratio is our median
// processor time for the grouping over sqlite3's for the join. The scan that
// reads the keys from the address file is timed on its own.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "db/address_codec.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/duplicate_groups.h"
#include "db/duplicate_scan.h"
#include "db/lastname_index.h"
#include "db/record_io.h"

namespace {

const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    std::random_device random;
    auto d = std::filesystem::temp_directory_path() / ("qnb_dup_bench_" + std::to_string(random()));
    std::filesystem::create_directories(d);
    setenv("QNB_DRIVE_B", d.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(scratch()); });
    return d;
  }();
  return dir;
}

void put(AddressForm& form, int field, const std::string& text) {
  std::memcpy(form.data() + k_address_field[field].offset, text.data(),
              std::min<size_t>(text.size(), static_cast<size_t>(k_address_field[field].width)));
}

constexpr const char* k_firsts[] = {"Robert", "Mary", "William", "Linda", "James", "Susan", "Thomas",
                                    "Karen", "Michael", "Helen", "Joseph", "Alice", "Richard", "Grace"};
constexpr const char* k_nicks[] = {"Bob", "Mary", "Bill", "Linda", "Jim", "Sue", "Tom",
                                   "Karen", "Mike", "Helen", "Joe", "Alice", "Dick", "Grace"};
constexpr const char* k_suffixes[][2] = {{"Street", "St"}, {"Avenue", "Ave"}, {"Road", "Rd"}, {"Lane", "Ln"}};

void store(const AddressForm& form) {
  const uint16_t n = control_record.next_address_number;
  pack_address(form);
  current_record.key_slot = link_lastname(lastname_text.data(), n);
  store_long_fields();
  current_record.status = k_status_new;
  if (!write_address(current_record, n)) std::abort();
  ++control_record.next_address_number;
}

// People of 3,000 last names on 400 streets in 200 zip codes; after every
// nineteenth a second address of someone already stored, with a nickname,
// the short street suffix or upper case.
void build(int count) {
  max_addresses = static_cast<uint16_t>(count);
  key_table_size = static_cast<uint16_t>(count);
  create_database_files();
  address_handle = open_database_file(1);
  key_handle = open_database_file(2);
  long_field_handle = open_database_file(3);
  read_control_record();
  std::mt19937 random(25);
  struct Person {
    int first, last, house, street, zip;
  };
  std::vector<Person> people;
  auto form_of = [](const Person& p, int variant) {
    AddressForm form = blank_form();
    std::string first = variant == 1 ? k_nicks[p.first] : k_firsts[p.first];
    std::string last = "Name" + std::to_string(p.last);
    std::string street = std::to_string(p.house) + " Street" + std::to_string(p.street) + " " +
                         k_suffixes[p.street % 4][variant == 2 ? 1 : 0];
    if (variant == 3) {
      for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (char& c : last) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    put(form, 2, first);
    put(form, 4, last);
    put(form, 5, street);
    put(form, 8, "Springfield");
    put(form, 10, std::to_string(10000 + p.zip));
    return form;
  };
  for (int i = 1; i <= count; ++i) {
    if (i % 20 == 0 && !people.empty()) {
      store(form_of(people[random() % people.size()], 1 + static_cast<int>(random() % 3)));
      continue;
    }
    const Person p{static_cast<int>(random() % 14), static_cast<int>(random() % 3000), i,
                   static_cast<int>(random() % 400), static_cast<int>(random() % 200)};
    people.push_back(p);
    store(form_of(p, 0));
  }
  if (!write_control_record()) std::abort();
}

void open_database_of(int count) {
  static std::map<int, bool> built;
  scratch();
  close_database();
  db_path = "B:\\D" + std::to_string(count);
  split_database_path();
  db_access_mode = AccessMode::read_write;
  if (!built[count]) {
    build(count);
    close_database();
    built[count] = true;
  }
  address_handle = open_database_file(1);
  key_handle = open_database_file(2);
  long_field_handle = open_database_file(3);
  read_control_record();
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

std::filesystem::path write_keys(const std::vector<DuplicateKey>& keys, int count) {
  const std::filesystem::path csv = scratch() / ("keys" + std::to_string(count) + ".csv");
  std::ofstream out(csv);
  for (const DuplicateKey& k : keys)
    out << k.number << ',' << quoted(k.last) << ',' << quoted(k.first) << ',' << quoted(k.given) << ','
        << quoted(k.middle == ' ' ? "" : std::string(1, k.middle)) << ',' << quoted(k.house) << ','
        << quoted(k.street) << ',' << quoted(k.zip5) << ',' << quoted(k.phone) << '\n';
  return csv;
}

struct PeerResult {
  long rows = -1;
  double seconds = 0;
};

PeerResult run_sqlite3(const std::filesystem::path& csv) {
  const std::string command =
      std::string("sh '") + QNB_PEERS + "/sqlite3_duplicates.sh' '" + csv.string() + "' 15";
  PeerResult result;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return result;
  if (std::fscanf(p, "rows %ld median_seconds %lf", &result.rows, &result.seconds) != 2) result.rows = -1;
  pclose(p);
  return result;
}

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_PersonGroups(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  open_database_of(count);
  std::vector<DuplicateKey> keys;
  std::vector<double> scan;
  std::vector<double> grouping;
  std::vector<AddressGroup> groups;
  for (auto _ : state) {
    const double start = cpu_seconds();
    read_duplicate_keys(keys);
    const double read = cpu_seconds();
    groups = person_groups(keys);
    grouping.push_back(cpu_seconds() - read);
    scan.push_back(read - start);
  }
  size_t pairs = 0;
  for (const AddressGroup& g : groups) pairs += g.size() * (g.size() - 1) / 2;
  const PeerResult peer = run_sqlite3(write_keys(keys, count));
  if (peer.rows < 0) {
    state.SkipWithError("sqlite3 did not run");
    return;
  }
  state.counters["groups"] = static_cast<double>(groups.size());
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["sqlite3_pairs"] = static_cast<double>(peer.rows);
  state.counters["scan_ms"] = median(scan) * 1e3;
  state.counters["group_ms"] = median(grouping) * 1e3;
  state.counters["sqlite3_ms"] = peer.seconds * 1e3;
  state.counters["ratio"] = peer.seconds > 0 ? median(grouping) / peer.seconds : 0;
}

BENCHMARK(BM_PersonGroups)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
