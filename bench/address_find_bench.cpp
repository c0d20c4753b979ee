// Find on databases of 6,500 and 65,000 addresses: a block scan of every
// record that matches nothing, the last-name key chain (Find and every Next
// to the chain's end), and a sound search with every Next. Each run reports
// the bytes and transfers it moved through the DOS layer per iteration.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "address/address_state.h"
#include "address/find.h"
#include "db/address_codec.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/lastname_index.h"
#include "db/record_io.h"

namespace {

constexpr int k_last_names = 2000;

const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    std::random_device random;
    auto d = std::filesystem::temp_directory_path() / ("qnb_find_bench_" + std::to_string(random()));
    std::filesystem::create_directories(d);
    setenv("QNB_DRIVE_B", d.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(scratch()); });
    return d;
  }();
  return dir;
}

// Last name i: two letters from i, so names spread over the key table and
// over sound codes.
std::string last_name(int i) {
  std::string name = "Q";
  name += static_cast<char>('A' + i % 26);
  name += static_cast<char>('A' + i / 26 % 26);
  name += "son" + std::to_string(i);
  return name;
}

void put(AddressForm& form, int field, const std::string& text) {
  std::memcpy(form.data() + k_address_field[field].offset, text.data(), text.size());
}

// Opens database B:\Annnnn of count addresses, building it the first time.
void open_database_of(int count) {
  static std::map<int, bool> built;
  scratch();
  close_database();
  db_path = "B:\\A" + std::to_string(count);
  split_database_path();
  db_access_mode = AccessMode::read_write;
  if (!built[count]) {
    max_addresses = static_cast<uint16_t>(count);
    key_table_size = static_cast<uint16_t>(count);
    create_database_files();
  }
  address_handle = open_database_file(1);
  key_handle = open_database_file(2);
  long_field_handle = open_database_file(3);
  read_control_record();
  max_addresses = control_record.max_addresses;
  key_table_size = control_record.key_table_size;
  if (built[count]) return;
  std::mt19937 random(7);
  for (int i = 0; i < count; ++i) {
    AddressForm form = blank_form();
    put(form, 2, "Reader");
    put(form, 4, last_name(static_cast<int>(random() % k_last_names)));
    put(form, 5, std::to_string(i) + " Long Street");
    put(form, 8, "Springfield");
    put(form, 9, "NY");
    put(form, 10, "12345");
    const uint16_t n = control_record.next_address_number;
    pack_address(form);
    current_record.key_slot = link_lastname(lastname_text.data(), n);
    store_long_fields();
    current_record.status = k_status_new;
    if (!write_address(current_record, n)) std::abort();
    ++control_record.next_address_number;
  }
  if (!write_control_record()) std::abort();
  built[count] = true;
}

void report_traffic(benchmark::State& state, const DosTraffic& before) {
  const DosTraffic after = dos_traffic();
  const double runs = static_cast<double>(state.iterations());
  state.counters["bytes_read"] = static_cast<double>(after.bytes_read - before.bytes_read) / runs;
  state.counters["reads"] = static_cast<double>(after.reads - before.reads) / runs;
}

std::string field_text(const std::string& text, int width) { return text + std::string(width - text.size(), ' '); }

void BM_ScanEveryRecordNoMatch(benchmark::State& state) {
  open_database_of(static_cast<int>(state.range(0)));
  const std::string city = field_text("Shelbyville", 20);
  const DosTraffic before = dos_traffic();
  for (auto _ : state) {
    AddressForm form;
    benchmark::DoNotOptimize(find_first_match(8, city.c_str(), form));
  }
  report_traffic(state, before);
}

void BM_LastNameChain(benchmark::State& state) {
  open_database_of(static_cast<int>(state.range(0)));
  const std::string name = field_text(last_name(42), 20);
  const DosTraffic before = dos_traffic();
  int found = 0;
  for (auto _ : state) {
    AddressForm form;
    found = 0;
    for (uint16_t r = find_first_match(4, name.c_str(), form); r != 0; r = step_next(r, 4, name.c_str(), form)) ++found;
  }
  state.counters["matches"] = found;
  report_traffic(state, before);
}

void BM_SoundSearch(benchmark::State& state) {
  open_database_of(static_cast<int>(state.range(0)));
  const std::string sound = field_text("@" + last_name(42), 20);
  const DosTraffic before = dos_traffic();
  int found = 0;
  for (auto _ : state) {
    AddressForm form;
    found = 0;
    for (uint16_t r = find_first_match(4, sound.c_str(), form); r != 0; r = step_next(r, 4, sound.c_str(), form))
      ++found;
  }
  state.counters["matches"] = found;
  report_traffic(state, before);
}

BENCHMARK(BM_ScanEveryRecordNoMatch)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastNameChain)->Arg(6500)->Arg(65000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoundSearch)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
