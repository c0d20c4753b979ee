// The database files at full size: creating them as installation does,
// linking last names into the key table, and fetching every address in
// order. Each run reports the bytes and transfers it moved through the DOS
// layer per iteration.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "db/address_codec.h"
#include "db/address_operations.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/lastname_check.h"
#include "db/lastname_index.h"
#include "db/record_io.h"

namespace {

const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    std::random_device random;
    auto d = std::filesystem::temp_directory_path() / ("qnb_db_bench_" + std::to_string(random()));
    std::filesystem::create_directories(d);
    setenv("QNB_DRIVE_B", d.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(scratch()); });
    return d;
  }();
  return dir;
}

void close_all() {
  for (DosHandle* h : {&address_handle, &key_handle, &long_field_handle}) {
    dos_close(*h);
    *h = k_no_handle;
  }
}

// The three files of a new database, key slots written one at a time or
// in blocks of slots_per_write.
void create_database(uint16_t max, int slots_per_write) {
  scratch();
  close_all();
  // What reopens the files by name (the commit, the index rebuild) finds these.
  db_path = "B:\\BENCH";
  split_database_path();
  db_access_mode = AccessMode::read_write;
  address_handle = dos_create("B:\\BENCH.QN1");
  control_record = new_control_record(max);
  if (!write_control_record()) std::abort();

  key_handle = dos_create("B:\\BENCH.QN2");
  key_table_size = max;
  max_addresses = max;
  const LastnameKeyBlock empty = encode_lastname_key(empty_lastname_key());
  std::vector<uint8_t> block;
  for (int i = 0; i < slots_per_write; ++i) block.insert(block.end(), empty.begin(), empty.end());
  for (uint32_t slot = 1; slot <= max; slot += static_cast<uint32_t>(slots_per_write)) {
    const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(slots_per_write), max - slot + 1);
    if (!write_records(key_handle, block.data(), static_cast<uint16_t>(slot), static_cast<uint16_t>(count),
                  k_lastname_key_size)) std::abort();
  }

  long_field_handle = dos_create("B:\\BENCH.QN3");
  long_field_buffer.text.fill(' ');
  if (!write_long_field(1)) std::abort();
}

// distinct made-up last names of 4 to 12 letters, the same on every run.
std::vector<std::string> last_names(size_t distinct) {
  std::mt19937 random(1989);
  std::vector<std::string> names;
  while (names.size() < distinct) {
    std::string n(4 + random() % 9, ' ');
    for (char& c : n) c = static_cast<char>('A' + random() % 26);
    names.push_back(n + std::string(20 - n.size(), ' '));
  }
  return names;
}

// Adds n addresses whose last names repeat over `distinct` names, as the
// entry screen stores them; every fourth has a Street line 2.
void add_addresses(uint16_t n, size_t distinct) {
  const std::vector<std::string> names = last_names(distinct);
  AddressForm form = blank_form();
  for (uint32_t i = 1; i <= n; ++i) {
    const std::string& name = names[(i * 7919u) % distinct];
    name.copy(form.data() + k_address_field[4].offset, 20);
    const std::string street2 = i % 4 == 0 ? "Suite " + std::to_string(i) : "";
    std::fill_n(form.data() + k_address_field[6].offset, 30, ' ');
    street2.copy(form.data() + k_address_field[6].offset, street2.size());
    pack_address(form);
    current_record.status = k_status_new;
    current_record.key_slot = link_lastname(lastname_text.data(), static_cast<uint16_t>(i));
    store_long_fields();
    if (!write_address(current_record, static_cast<uint16_t>(i))) std::abort();
    ++control_record.next_address_number;
  }
}

struct TrafficMeter {
  DosTraffic start = dos_traffic();
  void report(benchmark::State& state) const {
    const DosTraffic end = dos_traffic();
    const double it = static_cast<double>(state.iterations());
    state.counters["bytes_read"] = static_cast<double>(end.bytes_read - start.bytes_read) / it;
    state.counters["bytes_written"] = static_cast<double>(end.bytes_written - start.bytes_written) / it;
    state.counters["reads"] = static_cast<double>(end.reads - start.reads) / it;
    state.counters["writes"] = static_cast<double>(end.writes - start.writes) / it;
  }
};

void BM_CreateDatabase(benchmark::State& state) {
  const auto max = static_cast<uint16_t>(state.range(0));
  const int per_write = static_cast<int>(state.range(1));
  const TrafficMeter meter;
  for (auto _ : state) create_database(max, per_write);
  meter.report(state);
  close_all();
}

void BM_LinkLastnames(benchmark::State& state) {
  const auto n = static_cast<uint16_t>(state.range(0));
  const size_t distinct = static_cast<size_t>(n) * 20000 / 65000;
  DosTraffic excluded{};
  const DosTraffic before = dos_traffic();
  for (auto _ : state) {
    state.PauseTiming();
    const DosTraffic a = dos_traffic();
    create_database(n, 1000);
    const DosTraffic b = dos_traffic();
    excluded.bytes_read += b.bytes_read - a.bytes_read;
    excluded.bytes_written += b.bytes_written - a.bytes_written;
    excluded.reads += b.reads - a.reads;
    excluded.writes += b.writes - a.writes;
    state.ResumeTiming();
    add_addresses(n, distinct);
  }
  const DosTraffic after = dos_traffic();
  const double it = static_cast<double>(state.iterations());
  state.counters["bytes_read"] = static_cast<double>(after.bytes_read - before.bytes_read - excluded.bytes_read) / it;
  state.counters["bytes_written"] =
      static_cast<double>(after.bytes_written - before.bytes_written - excluded.bytes_written) / it;
  state.counters["reads"] = static_cast<double>(after.reads - before.reads - excluded.reads) / it;
  state.counters["writes"] = static_cast<double>(after.writes - before.writes - excluded.writes) / it;
  state.counters["unique_lastnames"] = control_record.unique_lastnames;
  close_all();
}

void BM_FetchAll(benchmark::State& state) {
  const auto n = static_cast<uint16_t>(state.range(0));
  create_database(n, 1000);
  add_addresses(n, static_cast<size_t>(n) * 20000 / 65000);
  AddressForm form;
  const TrafficMeter meter;
  for (auto _ : state) {
    for (uint32_t i = 1; i <= n; ++i) {
      fetch_address(static_cast<uint16_t>(i), form);
      benchmark::DoNotOptimize(form);
    }
  }
  meter.report(state);
  close_all();
}

// The check made at every open, and the rebuild after a stop, over a full
// database: one pass over each file.
void BM_CheckIndex(benchmark::State& state) {
  const auto n = static_cast<uint16_t>(state.range(0));
  create_database(n, 1000);
  add_addresses(n, static_cast<size_t>(n) * 20000 / 65000);
  const TrafficMeter meter;
  for (auto _ : state) benchmark::DoNotOptimize(lastname_index_whole());
  meter.report(state);
  close_all();
}

// What the check must at least do, as a plain loop: both files read whole,
// and each present address's last name compared, upper-cased, with the key
// its slot names. The check is held to within 3x of it.
void BM_CheckIndexPlainLoop(benchmark::State& state) {
  const auto n = static_cast<uint16_t>(state.range(0));
  create_database(n, 1000);
  add_addresses(n, static_cast<size_t>(n) * 20000 / 65000);
  const size_t address_bytes = static_cast<size_t>(n) * 148;
  const size_t key_bytes = static_cast<size_t>(key_table_size) * 22;
  std::vector<unsigned char> addresses(address_bytes), keys(key_bytes);
  for (auto _ : state) {
    long mismatched = 0;
    if (dos_read_at(address_handle, addresses.data(), address_bytes, 64) != static_cast<long>(address_bytes) ||
        dos_read_at(key_handle, keys.data(), key_bytes, 0) != static_cast<long>(key_bytes))
      state.SkipWithError("short read");
    for (size_t a = 0; a < n; ++a) {
      const unsigned char* r = addresses.data() + a * 148;
      const unsigned slot = r[124] | r[125] << 8;
      if (r[123] == 2 || slot == 0 || slot > key_table_size) continue;
      const unsigned char* k = keys.data() + (slot - 1) * 22;
      for (int c = 0; c < 20; ++c) {
        unsigned char ch = r[26 + c];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 32);
        if (ch != k[c]) {
          ++mismatched;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(mismatched);
  }
  close_all();
}

void BM_RebuildIndex(benchmark::State& state) {
  const auto n = static_cast<uint16_t>(state.range(0));
  create_database(n, 1000);
  add_addresses(n, static_cast<size_t>(n) * 20000 / 65000);
  const TrafficMeter meter;
  for (auto _ : state) benchmark::DoNotOptimize(rebuild_lastname_index());
  meter.report(state);
  close_all();
}

// The Add screen with Auto save on commits after every address: the control
// record written, then the address, long-field and key files flushed to the
// disk. Arg 0: storing the address alone; 1: storing it and committing.
void BM_AddAddress(benchmark::State& state) {
  const bool commit = state.range(0) != 0;
  create_database(6500, 1000);
  settings.duplicate_checking = 0;
  const std::vector<std::string> names = last_names(1000);
  AddressForm form = blank_form();
  const std::string street2 = "Suite 100";
  street2.copy(form.data() + k_address_field[6].offset, street2.size());
  size_t i = 0;
  for (auto _ : state) {
    names[i++ % names.size()].copy(form.data() + k_address_field[4].offset, 20);
    if (store_new_address(form) != AddressResult::stored || (commit && !commit_database())) {
      state.SkipWithError("the address could not be stored");
      break;
    }
  }
  close_all();
}

// The one commit at the end of an import of n addresses: everything the
// import wrote, still in the page cache, flushed to the disk at once.
void BM_CommitAfterImport(benchmark::State& state) {
  const auto n = static_cast<uint16_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    create_database(n, 1000);
    add_addresses(n, static_cast<size_t>(n) * 20000 / 65000);
    state.ResumeTiming();
    if (!commit_database()) {
      state.SkipWithError("the commit failed");
      break;
    }
  }
  close_all();
}

BENCHMARK(BM_AddAddress)->Arg(0)->Arg(1)->Iterations(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitAfterImport)->Arg(6500)->Arg(65000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateDatabase)->Args({6500, 1})->Args({65000, 1})->Args({65000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkLastnames)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FetchAll)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckIndex)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckIndexPlainLoop)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildIndex)->Arg(65000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
