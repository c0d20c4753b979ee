// The subcommands as a script runs them, beside their peers on the same
// data at 65,000 addresses: `qnb export` against sqlite3's csv export,
// `qnb import` of a comma file against sqlite3's .import into a table with
// an index on the last name, `qnb print --device=disk` against awk
// formatting the same labels. Each iteration runs ours and the peer one
// after the other (the machine is shared); the ratio is of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/awk_peer_form.h"
#include "bench/last_names.h"
#include "tests/e2e/db_files.h"
#include "tests/e2e/print_files.h"
#include "tests/e2e/run_qnb.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned k_addresses = 65000;

struct BenchFiles {
  TempDir dir;
  BenchFiles() {
    std::vector<TestAddress> addresses;
    std::vector<unsigned> entries;
    std::ofstream awk_in(dir / "addresses.csv", std::ios::binary);
    std::ofstream comma(dir / "comma.csv", std::ios::binary);
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int i = 0; i < 15000; ++i) names.push_back(last_name(random, 14));
    for (unsigned i = 1; i <= k_addresses; ++i) {
      TestAddress a{"Reader" + std::to_string(i % 97), names[random() % names.size()],
                    std::to_string(i) + " Long Street", "Springfield", "NY", std::to_string(10000 + i % 90000), ""};
      awk_in << a.first << ',' << a.last << ',' << a.street << ',' << a.city << ',' << a.state << ',' << a.zip << '\n';
      const std::string fields[] = {"Mr", a.first, "Q", a.last, a.street, "", "", a.city, a.state, a.zip};
      for (int f = 0; f < 21; ++f) comma << (f ? ",\"" : "\"") << (f < 10 && !fields[f].empty() ? fields[f] : " ") << '"';
      comma << "\r\n";
      addresses.push_back(a);
      entries.push_back(i);
    }
    write_address_database(dir.path, "MAIL", addresses, k_addresses);
    write_list_file(dir.path, "ALL", "MAIL", entries);
    write_form_file(dir.path, "LABELS", awk_peer_form());
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

BenchFiles& files() {
  static BenchFiles f;
  return f;
}

std::string peers() { return (fs::path(__FILE__).parent_path() / "peers").string(); }

double run_seconds(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string qnb(const std::string& args) {
  return "cd '" + files().dir.path.string() + "' && '" QNB_BINARY "' " + args + " 2>/dev/null";
}

// ours and theirs alternately; prepare runs untimed before each of ours.
void alternate(benchmark::State& state, const std::string& ours, const std::string& theirs,
               void (*prepare)() = nullptr) {
  std::vector<double> a, b;
  for (auto _ : state) {
    if (prepare) prepare();
    const double t = run_seconds(ours);
    const double p = run_seconds(theirs);
    if (t < 0 || p < 0) {
      state.SkipWithError("a command failed");
      return;
    }
    state.SetIterationTime(t);
    a.push_back(t);
    b.push_back(p);
  }
  state.counters["qnb_ms"] = median(a) * 1e3;
  state.counters["peer_ms"] = median(b) * 1e3;
  state.counters["ratio"] = median(a) / median(b);
}

void BM_CommandExport(benchmark::State& state) {
  const std::string db = files().path("peer.sqlite3");
  if (run_seconds("sh '" + peers() + "/sqlite3_transfer.sh' load '" + files().path("comma.csv") + "' '" + db + "'") < 0) {
    state.SkipWithError("sqlite3 did not run");
    return;
  }
  alternate(state, qnb("export --format=comma MAIL ALL out.txt"),
            "sh '" + peers() + "/sqlite3_transfer.sh' export '" + db + "' '" + files().path("peer.csv") + "'");
}

void empty_import_database() {
  write_empty_database(files().dir.path, "IMP", static_cast<int>(k_addresses));
}

void BM_CommandImport(benchmark::State& state) {
  const std::string check = state.range(0) ? "skip" : "add";
  alternate(state, qnb("import --format=comma --duplicates=" + check + " IMP comma.csv"),
            "sh '" + peers() + "/sqlite3_transfer.sh' import '" + files().path("comma.csv") + "' '" +
                files().path("imp.sqlite3") + "'",
            empty_import_database);
}

void BM_CommandPrintDisk(benchmark::State& state) {
  alternate(state, qnb("print --device=disk --output=labels.txt MAIL ALL LABELS"),
            "sh '" + peers() + "/awk_labels.sh' '" + files().path("addresses.csv") + "' '" + files().path("awk.txt") + "'");
  if (read_text_file(files().dir / "labels.txt") != read_text_file(files().dir / "awk.txt"))
    state.SkipWithError("qnb and awk printed different text");
}

}  // namespace

BENCHMARK(BM_CommandExport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CommandImport)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CommandPrintDisk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
