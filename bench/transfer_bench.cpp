// Import of comma records into an empty database with duplicate checking on,
// unattended after the first address, through the real Import Addresses on
// the headless console; and export of a list of every address in the comma
// family. In the same run sqlite3 does the same work on the same data
// (bench/peers/sqlite3_transfer.sh); the ratio is our time over sqlite3's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/transfer_peers.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "shell/shell_state.h"
#include "tests/shell/headless_fixture.h"
#include "transfer/transfer_format.h"
#include "transfer/transfer_manager.h"
#include "transfer/transfer_state.h"

namespace fs = std::filesystem;

namespace {

const fs::path& scratch() {
  static const fs::path dir = [] {
    std::random_device random;
    auto d = fs::temp_directory_path() / ("qnb_transfer_bench_" + std::to_string(random()));
    fs::create_directories(d);
    setenv("QNB_DRIVE_B", d.c_str(), 1);
    std::atexit([] { fs::remove_all(scratch()); });
    return d;
  }();
  return dir;
}

// count addresses as comma records; every first name differs, so the
// duplicate check walks real chains and finds nothing.
fs::path comma_file(int count) {
  const fs::path p = scratch() / ("IN" + std::to_string(count) + ".CSV");
  if (fs::exists(p)) return p;
  std::mt19937 random(7);
  std::vector<std::string> names;
  for (int i = 0; i < 15000; ++i) names.push_back(last_name(random, 20));
  std::string text;
  for (int i = 0; i < count; ++i) {
    const std::string last = names[random() % names.size()];
    const std::string fields[] = {"Mr", "First" + std::to_string(i), "Q", last, std::to_string(i) + " Long Street",
                                  "", "", "Springfield", "NY", std::to_string(10000 + i % 90000)};
    for (int f = 0; f < 21; ++f) {
      text += f ? ",\"" : "\"";
      text += f < 10 && !fields[f].empty() ? fields[f] : " ";
      text += '"';
    }
    text += "\r\n";
  }
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

void BM_ImportComma(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const fs::path csv = comma_file(count);
  double ours = 0;
  for (auto _ : state) {
    state.PauseTiming();
    empty_database(count);
    set_transfer_format(settings, 'J');
    settings.import_duplicate_checking = 1;
    import_location = "B:\\" + csv.filename().string();
    start_headless("<RET> \"N\" <END> <SPACE>");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    import_addresses();
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (control_record.next_address_number != count + 1) state.SkipWithError("not every address was imported");
    close_database();
    state.ResumeTiming();
  }
  ours /= static_cast<double>(state.iterations());
  const double theirs = run_seconds(peer("import '" + csv.string() + "' '" + (scratch() / "imp.sqlite3").string() + "'"));
  report_against_sqlite3(state, ours, theirs);
}

void BM_ExportComma(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const fs::path csv = comma_file(count);
  empty_database(count);
  set_transfer_format(settings, 'J');
  settings.import_duplicate_checking = 0;
  import_location = "B:\\" + csv.filename().string();
  start_headless("<RET> \"N\" <END> <SPACE>");
  import_addresses();
  write_list_of_all(scratch(), count);
  const fs::path out = scratch() / "OUT.QNB";
  const double ours = time_exports(state, out);
  if (fs::file_size(out) != fs::file_size(csv) + 1) state.SkipWithError("the export is not the imported file");
  close_database();
  const fs::path db = scratch() / "exp.sqlite3";
  const fs::path peer_out = scratch() / "exp.csv";
  if (run_seconds(peer("load '" + csv.string() + "' '" + db.string() + "'")) < 0) {
    state.SkipWithError("sqlite3 did not run");
    return;
  }
  const double theirs = run_seconds(peer("export '" + db.string() + "' '" + peer_out.string() + "'"));
  report_against_sqlite3(state, ours, theirs);
}

}  // namespace

BENCHMARK(BM_ExportComma)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportComma)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
