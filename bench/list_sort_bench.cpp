// Sorting a list file of every address of databases of 6,500 and 65,000
// addresses (reading the list, fetching the keys, sorting, writing the
// entries and header back): by last name then first name (on disk at both sizes: runs of
// 768), and by zip code alone (in memory at 6,500, on disk at 65,000). Each
// case also runs GNU sort (bench/peers/gnu_sort.sh) over a file of the same
// keys, one line per entry, in the same run, and reports the ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
#include "lists/list_file.h"
#include "lists/sort.h"
#include "lists/sort_screen.h"
#include "lists/sort_source.h"

#ifndef QNB_PEERS
#define QNB_PEERS "bench/peers"
#endif

namespace {

using Clock = std::chrono::steady_clock;

const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    std::random_device random;
    auto d = std::filesystem::temp_directory_path() / ("qnb_sort_bench_" + std::to_string(random()));
    std::filesystem::create_directories(d);
    setenv("QNB_DRIVE_B", d.c_str(), 1);
    // The work files go to the current directory.
    std::filesystem::current_path(d);
    std::atexit([] { std::filesystem::remove_all(scratch()); });
    return d;
  }();
  return dir;
}

std::string random_name(std::mt19937& random, size_t length) {
  std::string s(1, static_cast<char>('A' + random() % 26));
  while (s.size() < length) s += static_cast<char>('a' + random() % 26);
  return s;
}

void put(AddressForm& form, int field, const std::string& text) {
  std::memcpy(form.data() + k_address_field[field].offset, text.data(),
              std::min<size_t>(text.size(), static_cast<size_t>(k_address_field[field].width)));
}

void open_database_of(int count) {
  static std::map<int, bool> built;
  scratch();
  close_database();
  db_path = "B:\\S" + std::to_string(count);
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
  std::mt19937 random(11);
  std::vector<std::string> last_names, first_names;
  for (int i = 0; i < count / 13 + 1; ++i) last_names.push_back(random_name(random, 4 + random() % 12));
  for (int i = 0; i < 400; ++i) first_names.push_back(random_name(random, 3 + random() % 8));
  for (int i = 0; i < count; ++i) {
    AddressForm form = blank_form();
    put(form, 2, first_names[random() % first_names.size()]);
    put(form, 4, last_names[random() % last_names.size()]);
    put(form, 5, std::to_string(i) + " Long Street");
    put(form, 8, "Springfield");
    put(form, 9, "NY");
    put(form, 10, std::to_string(10000 + random() % 90000));
    put(form, 11, std::to_string(1000 + random() % 9000));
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

std::string le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; }

// The bytes of an all-addresses list of the open database, 1 .. count in
// order, as a build leaves it.
std::string all_addresses_list(int count) {
  std::string b(1, '\0');
  b += db_name + std::string(9 - db_name.size(), '\0');
  b += std::string(4, '\0') + std::string(8, ' ');
  b += static_cast<char>(20);
  b += '\0';
  b += std::string(240, ' ');
  b += le16(static_cast<unsigned>(count));
  std::string entries(512 * ((static_cast<size_t>(count) + 255) / 256), '\0');
  for (int i = 0; i < count; ++i) entries.replace(2 * static_cast<size_t>(i), 2, le16(static_cast<unsigned>(i + 1)));
  return b + entries;
}

SortJob job_for(const char* codes, int count) {
  SortJob job;
  for (int i = 0; codes[i] && i < k_sort_keys; ++i) job.keys[i].code = codes[i];
  job.count = static_cast<uint16_t>(count);
  return job;
}

// The peer's input: the same key texts as the sort records hold, one line
// per entry, the address number after them.
std::string write_peer_input(const SortJob& job, int count) {
  const std::string path = (scratch() / "peer_in.txt").string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const size_t r = sort_record_size(job.keys);
  std::vector<uint8_t> keys(r);
  SortSource source;
  if (!source.begin(job.keys)) return path;
  for (int n = 1; n <= count; ++n) {
    AddressForm form = blank_form();
    source.fetch(static_cast<uint16_t>(n), form);
    make_sort_keys(job.keys, form, false, keys.data());
    out.write(reinterpret_cast<const char*>(keys.data()), static_cast<std::streamsize>(r - 2));
    out << n << '\n';
  }
  return path;
}

double peer_seconds(const std::string& input) {
  const std::string command = std::string("sh '") + QNB_PEERS + "/gnu_sort.sh' '" + input + "' '" +
                              (scratch() / "peer_out.txt").string() + "'";
  std::vector<double> times;
  for (int i = 0; i < 7; ++i) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) return 0;
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void run_sort(benchmark::State& state, const char* codes) {
  const int count = static_cast<int>(state.range(0));
  open_database_of(count);
  db_open = true;
  const SortJob job = job_for(codes, count);
  const std::string list_bytes = all_addresses_list(count);
  const std::string list_path = (scratch() / "ALL.LST").string();

  std::vector<double> times;
  SortResult result;
  for (auto _ : state) {
    // Every sort starts from the list in address order.
    state.PauseTiming();
    std::ofstream(list_path, std::ios::binary | std::ios::trunc) << list_bytes;
    if (!open_list("", ListRequirement::any, false, "B:\\ALL.LST")) {
      state.SkipWithError("list not opened");
      return;
    }
    state.ResumeTiming();
    const auto start = Clock::now();
    result = sort_open_list(job.keys, nullptr, nullptr);
    close_list();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  const double ours = times[times.size() / 2];
  const double peer = peer_seconds(write_peer_input(job, count));
  state.counters["on_disk"] = result.on_disk ? 1 : 0;
  state.counters["runs"] = result.runs;
  state.counters["ours_ms"] = ours * 1000;
  state.counters["gnu_sort_ms"] = peer * 1000;
  state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}

void BM_SortLastThenFirst(benchmark::State& state) { run_sort(state, "LF"); }
void BM_SortZip(benchmark::State& state) { run_sort(state, "Z"); }
// The longest records (four keys of 15): runs of 512, the most merging.
void BM_SortFourLongKeys(benchmark::State& state) { run_sort(state, "LFC1"); }

}  // namespace

BENCHMARK(BM_SortLastThenFirst)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SortZip)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SortFourLongKeys)->Arg(65000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

BENCHMARK_MAIN();
