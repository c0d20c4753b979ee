// Printing a list of 65,000 addresses to a PDF at Avery 5160's exact
// geometry, as a user does it: qnb on the headless console, Print Manager,
// Output as PDF to a file, "Finished printing". Each iteration also runs
// awk (bench/peers/awk_labels.sh) formatting the same addresses as text
// labels, and reports the ratio (of the means, and the median of the pairs,
// which a busy machine moves less). Memory: qnb's peak size printing 6,500 and
// 65,000 labels, which must stay flat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/print_files.h"
#include "tests/e2e/run_qnb.h"

namespace {

constexpr unsigned k_addresses = 65000;

// The awk peer's labels: first and last name, street, city, state and zip.
TestForm bench_form() {
  TestForm f;
  f.across = 3;
  f.between = 2;
  f.width = 26;
  f.left_margin = 2;
  f.lines_per_page = 63;
  f.top_margin = 3;
  f.layout = {" FFFFFFFFFF LLLLLLLLLLLLLL", " 1111111111111111111111111", " CCCCCCCCCCCCCC SS ZZZZZ", "", "", ""};
  return f;
}

struct BenchFiles {
  TempDir dir;
  BenchFiles() {
    std::vector<TestAddress> addresses;
    std::vector<unsigned> entries, tenth;
    std::ofstream csv(dir / "addresses.csv", std::ios::binary);
    for (unsigned i = 1; i <= k_addresses; ++i) {
      TestAddress a{"Reader" + std::to_string(i % 97), "Person" + std::to_string(i), std::to_string(i) + " Long Street",
                    "Springfield", "NY", std::to_string(10000 + i % 90000), ""};
      csv << a.first << ',' << a.last << ',' << a.street << ',' << a.city << ',' << a.state << ',' << a.zip << '\n';
      addresses.push_back(a);
      entries.push_back(i);
      if (i <= k_addresses / 10) tenth.push_back(i);
    }
    write_address_database(dir.path, "MAIL", addresses, k_addresses);
    write_list_file(dir.path, "ALL", "MAIL", entries);
    write_list_file(dir.path, "TENTH", "MAIL", tenth);
    write_form_file(dir.path, "LABELS", bench_form());
    std::ofstream(dir / "LABELS.STK") << "stock=Avery 5160\nbrand=Avery\npart=5160\npaper=US-Letter 612 792\n"
                                         "shape=rectangle\nlabel=189 72 4.5\nmargin=4.5\n"
                                         "grid=3 10 11.25 36 200.25 72\n";
  }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Main menu, the list (ALL is first) and the form, Print, Output as PDF,
// not to the printer, the name (replaced when it is there), and leaving.
std::string keys(bool replace, bool tenth) {
  return std::string("\"P\" ") + (tenth ? "<RIGHT> " : "") + "<RET> <RET> \"Y\" \"P\" \"O\" \"N\" \"LABELS\" <RET> " +
         (replace ? "\"Y\" " : "") + "<SNAP> <RET> <ESC> <ESC> \"N\" \"Y\" <RET>";
}

// qnb's own peak size, in KB: GNU time runs it (a child forked from this
// program would count the bench's own memory before it starts qnb). 0
// without /usr/bin/time.
long peak_kb(const BenchFiles& files, const std::string& keys, const QnbOptions& options) {
  if (!std::filesystem::exists("/usr/bin/time")) return 0;
  const std::filesystem::path wrapper = files.dir / "timed_qnb.sh", log = files.dir / "peak.txt";
  std::ofstream(wrapper) << "#!/bin/sh\nexec /usr/bin/time -f %M -o " << log.string() << " " << QNB_BINARY
                         << " \"$@\"\n";
  std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
  const QnbRun run = run_qnb_in(files.dir.path, keys, options, wrapper.string());
  if (!run.shows("Finished printing")) return -1;
  return std::atol(read_text_file(log).c_str());
}

void BM_PrintListToPdf(benchmark::State& state) {
  static BenchFiles files;
  QnbOptions options;
  options.args = {"mail"};
  options.timeout_seconds = 300;
  const std::string peer = (std::filesystem::path(__FILE__).parent_path() / "peers" / "awk_labels.sh").string() + " " +
                           (files.dir / "addresses.csv").string() + " " + (files.dir / "awk.txt").string();
  const QnbRun first = run_qnb_in(files.dir.path, keys(false, true), options);
  const long small_kb = peak_kb(files, keys(true, true), options);
  const long large_kb = peak_kb(files, keys(true, false), options);
  double qnb_total = 0, awk_total = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const QnbRun run = run_qnb_in(files.dir.path, keys(true, false), options);
    const double qnb_seconds = seconds_since(start);
    start = std::chrono::steady_clock::now();
    const int peer_status = std::system(peer.c_str());
    const double awk_seconds = seconds_since(start);
    if (!first.shows("Finished printing") || !run.shows("Finished printing") || peer_status != 0) {
      state.SkipWithError("qnb or awk failed");
      break;
    }
    state.SetIterationTime(qnb_seconds);
    qnb_total += qnb_seconds;
    awk_total += awk_seconds;
    ratios.push_back(qnb_seconds / awk_seconds);
  }
  std::sort(ratios.begin(), ratios.end());
  const double runs = static_cast<double>(state.iterations());
  state.counters["qnb_s"] = qnb_total / runs;
  state.counters["awk_s"] = awk_total / runs;
  state.counters["qnb_per_awk"] = qnb_total / awk_total;
  if (!ratios.empty()) state.counters["qnb_per_awk_median"] = ratios[ratios.size() / 2];
  state.counters["peak_kb_6500"] = static_cast<double>(small_kb);
  state.counters["peak_kb_65000"] = static_cast<double>(large_kb);
  state.counters["pdf_mb"] = static_cast<double>(std::filesystem::file_size(files.dir / "LABELS.PDF")) / 1e6;
}

BENCHMARK(BM_PrintListToPdf)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
