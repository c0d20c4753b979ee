// Printing a list of 65,000 addresses on a 3-across form to a disk file, as
// a user does it: qnb on the headless console, from the main menu to
// "Finished printing". Each iteration also runs awk (bench/peers/
// awk_labels.sh) formatting the same addresses from a comma file into the
// same label text, checks that both texts are equal, and reports the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/awk_peer_form.h"
#include "tests/e2e/print_files.h"
#include "tests/e2e/run_qnb.h"

namespace {

constexpr unsigned k_addresses = 65000;

struct BenchFiles {
  TempDir dir;
  BenchFiles() {
    std::vector<TestAddress> addresses;
    std::vector<unsigned> entries;
    std::ofstream csv(dir / "addresses.csv", std::ios::binary);
    for (unsigned i = 1; i <= k_addresses; ++i) {
      TestAddress a{"Reader" + std::to_string(i % 97), "Person" + std::to_string(i), std::to_string(i) + " Long Street",
                    "Springfield", "NY", std::to_string(10000 + i % 90000), ""};
      csv << a.first << ',' << a.last << ',' << a.street << ',' << a.city << ',' << a.state << ',' << a.zip << '\n';
      addresses.push_back(a);
      entries.push_back(i);
    }
    write_address_database(dir.path, "MAIL", addresses, k_addresses);
    write_list_file(dir.path, "ALL", "MAIL", entries);
    write_form_file(dir.path, "LABELS", awk_peer_form());
  }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PrintListToDisk(benchmark::State& state) {
  static BenchFiles files;
  QnbOptions options;
  options.args = {"mail"};
  options.timeout_seconds = 120;
  // Main menu, the list and form pickers, Print, Disk Output, the file name
  // (overwritten from the second run on), "Finished printing", and leaving.
  const std::string keys =
      "\"P\" <RET> <RET> \"Y\" \"P\" \"D\" \"LABELS\" <RET> \"Y\" <RET> <ESC> <ESC> \"N\" \"Y\" <RET>";
  const std::string first_keys =
      "\"P\" <RET> <RET> \"Y\" \"P\" \"D\" \"LABELS\" <RET> <RET> <ESC> <ESC> \"N\" \"Y\" <RET>";
  const std::string peer = (std::filesystem::path(__FILE__).parent_path() / "peers" / "awk_labels.sh").string() + " " + (files.dir / "addresses.csv").string() +
                           " " + (files.dir / "awk.txt").string();
  double qnb_total = 0, awk_total = 0;
  for (auto _ : state) {
    const bool exists = std::filesystem::exists(files.dir / "LABELS.OUT");
    auto start = std::chrono::steady_clock::now();
    const QnbRun run = run_qnb_in(files.dir.path, exists ? keys : first_keys, options);
    const double qnb_seconds = seconds_since(start);
    start = std::chrono::steady_clock::now();
    const int peer_status = std::system(peer.c_str());
    const double awk_seconds = seconds_since(start);
    if (run.exit_code != 0 || peer_status != 0) {
      state.SkipWithError("qnb or awk failed");
      break;
    }
    state.SetIterationTime(qnb_seconds);
    qnb_total += qnb_seconds;
    awk_total += awk_seconds;
  }
  if (read_text_file(files.dir / "LABELS.OUT") != read_text_file(files.dir / "awk.txt"))
    state.SkipWithError("qnb and awk printed different text");
  const double runs = static_cast<double>(state.iterations());
  state.counters["qnb_s"] = qnb_total / runs;
  state.counters["awk_s"] = awk_total / runs;
  state.counters["qnb_per_awk"] = qnb_total / awk_total;
}

BENCHMARK(BM_PrintListToDisk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
