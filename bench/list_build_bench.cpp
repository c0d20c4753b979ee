// Building an automatic list of two criteria, one on a long field (State = NY
// and Street line 2 containing FLOOR), over databases of 6,500 and 65,000
// addresses built with the program's storage code. In the same run sqlite3
// counts the same selection over the same rows loaded into a table (the peer
// script in bench/peers); the ratio is the build's median processor time over
// sqlite3's.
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
#include "db/lastname_index.h"
#include "db/record_io.h"
#include "lists/automatic_list.h"
#include "lists/list_file.h"

namespace {

const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    std::random_device random;
    auto d = std::filesystem::temp_directory_path() / ("qnb_list_bench_" + std::to_string(random()));
    std::filesystem::create_directories(d);
    setenv("QNB_DRIVE_B", d.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(scratch()); });
    return d;
  }();
  return dir;
}

void put(AddressForm& form, int field, const std::string& text) {
  std::memcpy(form.data() + k_address_field[field].offset, text.data(), text.size());
}

constexpr const char* k_states[] = {"NY", "CA", "TX", "NJ", "FL"};

// Street line 2: a floor on one address in seven, an apartment on one in
// three, else blank. One in a hundred is deleted.
void build(int count) {
  max_addresses = static_cast<uint16_t>(count);
  key_table_size = static_cast<uint16_t>(count);
  create_database_files();
  address_handle = open_database_file(1);
  key_handle = open_database_file(2);
  long_field_handle = open_database_file(3);
  read_control_record();
  std::mt19937 random(11);
  for (int i = 1; i <= count; ++i) {
    AddressForm form = blank_form();
    put(form, 2, "Reader");
    put(form, 4, "Name" + std::to_string(random() % 2000));
    put(form, 5, std::to_string(i) + " Long Street");
    if (i % 7 == 0) put(form, 6, std::to_string(1 + i % 9) + "th floor, suite " + std::to_string(i % 40));
    else if (i % 3 == 0) put(form, 6, "Apt " + std::to_string(i % 300));
    put(form, 8, "Springfield");
    put(form, 9, k_states[random() % 5]);
    put(form, 10, "12345");
    const uint16_t n = control_record.next_address_number;
    pack_address(form);
    current_record.key_slot = link_lastname(lastname_text.data(), n);
    store_long_fields();
    current_record.status = i % 100 == 0 ? k_status_deleted : k_status_new;
    if (!write_address(current_record, n)) std::abort();
    ++control_record.next_address_number;
  }
  if (!write_control_record()) std::abort();
}

void open_database_of(int count) {
  static std::map<int, bool> built;
  scratch();
  close_database();
  db_path = "B:\\L" + std::to_string(count);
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

std::string csv_text(const char* text, size_t n) {
  std::string s(text, n);
  s.erase(s.find_last_not_of(' ') + 1);
  return "\"" + s + "\"";
}

// The rows as the program reads them: number, status, state, street line 2.
std::filesystem::path write_rows(int count) {
  const std::filesystem::path csv = scratch() / ("rows" + std::to_string(count) + ".csv");
  std::ofstream out(csv);
  for (uint16_t n = 1; n < control_record.next_address_number; ++n) {
    AddressRecord r;
    read_address(r, n);
    std::string street2(30, ' ');
    if (r.long_field[0] != 0 && read_long_field(r.long_field[0]))
      street2.assign(long_field_buffer.text.data(), long_field_buffer.text.size());
    out << n << ',' << static_cast<int>(r.status) << ',' << csv_text(r.state.data(), 2) << ','
        << csv_text(street2.data(), street2.size()) << '\n';
  }
  return csv;
}

struct PeerResult {
  long rows = -1;
  double seconds = 0;
};

PeerResult run_sqlite3(const std::filesystem::path& csv) {
  const std::string command =
      std::string("sh '") + QNB_PEERS + "/sqlite3_select.sh' '" + csv.string() +
      "' 'CREATE TABLE a(number INTEGER, status INTEGER, state TEXT, street2 TEXT)'"
      " \"SELECT count(*) FROM a WHERE status <> 2 AND upper(state) = 'NY'"
      " AND instr(upper(substr(street2, 1, 20)), 'FLOOR') > 0;\" 31";
  PeerResult result;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return result;
  if (std::fscanf(p, "rows %ld median_seconds %lf", &result.rows, &result.seconds) != 2) result.rows = -1;
  pclose(p);
  return result;
}

// Processor time, as the peer reports its own: a loaded machine then skews
// neither side.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

CheckedCriteria criteria() {
  CheckedCriteria c;
  for (SelectionCriterion& r : c.records) r = blank_criterion();
  c.kind = ListKind::by_criteria;
  c.rows = 2;
  c.records[0].field_code = 'S';
  c.records[0].condition = 1;
  std::memcpy(c.records[0].value.data(), "NY", 2);
  c.records[0].continuation = '&';
  c.records[1].field_code = '2';
  c.records[1].condition = 1;
  std::memcpy(c.records[1].value.data(), "*FLOOR", 6);
  c.records[1].continuation = 'E';
  return c;
}

void BM_BuildTwoCriteriaOneOnALongField(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  open_database_of(count);
  const Selection selection = compile_selection(ListKind::by_criteria, criteria().records, false);
  if (!create_list_file("B:\\BENCH.LST") || !start_new_list(ListKind::by_criteria)) {
    state.SkipWithError("cannot create the list");
    return;
  }
  BuildCounts counts;
  std::vector<double> seconds;
  for (auto _ : state) {
    const double start = cpu_seconds();
    counts = select_addresses(selection, BuildWatch{});
    seconds.push_back(cpu_seconds() - start);
  }
  close_list();
  const PeerResult peer = run_sqlite3(write_rows(count));
  if (peer.rows != counts.selected) {
    state.SkipWithError("sqlite3 selected another number of rows");
    return;
  }
  std::sort(seconds.begin(), seconds.end());
  const double ours = seconds[seconds.size() / 2];
  state.counters["selected"] = counts.selected;
  state.counters["cpu_ms"] = ours * 1e3;
  state.counters["sqlite3_ms"] = peer.seconds * 1e3;
  state.counters["ratio"] = peer.seconds > 0 ? ours / peer.seconds : 0;
}

BENCHMARK(BM_BuildTwoCriteriaOneOnALongField)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
