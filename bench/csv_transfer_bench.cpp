// Comma files with a header row at 6,500 and 65,000 addresses: the real
// Import Addresses in the format "CSV with header (UTF-8)" (the mapping as
// it comes, unattended after the first address, duplicate checking on) into
// an empty database, and the real Export Addresses of a list of every
// address. In the same run sqlite3 does the same work on the same file
// (bench/peers/sqlite3_transfer.sh: .import into a table with an index on the
// last name, and .mode csv with a header row); the ratio is ours over theirs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// The import remembers its mapping in the current directory: work in ours.
const fs::path& scratch() {
  static const fs::path dir = [] {
    std::random_device random;
    auto d = fs::temp_directory_path() / ("qnb_csv_bench_" + std::to_string(random()));
    fs::create_directories(d);
    setenv("QNB_DRIVE_B", d.c_str(), 1);
    fs::current_path(d);
    std::atexit([] {
      fs::current_path(fs::temp_directory_path());
      fs::remove_all(scratch());
    });
    return d;
  }();
  return dir;
}

// count addresses under our header row, as our export writes them: every
// first name differs, so duplicate checking walks real chains and finds
// nothing; some values need quotes.
fs::path csv_file(int count) {
  const fs::path p = scratch() / ("IN" + std::to_string(count) + ".CSV");
  if (fs::exists(p)) return p;
  std::mt19937 random(7);
  std::vector<std::string> names;
  for (int i = 0; i < 15000; ++i) names.push_back(last_name(random, 20));
  std::string text =
      "\xEF\xBB\xBFTitle,First Name,Middle Initial,Last Name,Street 1,Street 2,Street 3,City,State,Zip,"
      "Zip Extension,Area Code,Exchange,Number,List 1,List 2,List 3,List 4,Comment 1,Comment 2,Comment 3\r\n";
  for (int i = 0; i < count; ++i) {
    text += "Mr,First" + std::to_string(i) + ",Q," + names[random() % names.size()] + "," + std::to_string(i) +
            " Long Street,,,\"Springfield, East\",NY," + std::to_string(10000 + i % 90000) + ",1234,212,555," +
            std::to_string(1000 + i % 9000) + ",A,,,,\"Says \"\"hi\"\"\",,\r\n";
  }
  std::ofstream(p, std::ios::binary) << text;
  return p;
}

void choose_csv() {
  // As the File Format menu would, without writing QNBPLUS.CFG.
  today_format_chosen = true;
  today_format_setting = "csv";
}

void import_file(const fs::path& csv) {
  choose_csv();
  import_location = "B:\\" + csv.filename().string();
  start_headless("<RET> <END> <END> <SPACE>");
  import_addresses();
}

void BM_ImportCsvWithHeader(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const fs::path csv = csv_file(count);
  double ours = 0;
  for (auto _ : state) {
    state.PauseTiming();
    empty_database(count);
    settings.import_duplicate_checking = 1;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    import_file(csv);
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (control_record.next_address_number != count + 1) state.SkipWithError("not every address was imported");
    close_database();
    state.ResumeTiming();
  }
  ours /= static_cast<double>(state.iterations());
  const double theirs =
      run_seconds(peer("import-header '" + csv.string() + "' '" + (scratch() / "imp.sqlite3").string() + "'"));
  report_against_sqlite3(state, ours, theirs);
}

void BM_ExportCsvWithHeader(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const fs::path csv = csv_file(count);
  empty_database(count);
  settings.import_duplicate_checking = 0;
  import_file(csv);
  write_list_of_all(scratch(), count);
  const fs::path out = scratch() / "OUT.CSV";
  const double ours = time_exports(state, out);
  // What was imported goes out as it came in.
  if (fs::file_size(out) != fs::file_size(csv)) state.SkipWithError("the export is not the imported file");
  close_database();
  const fs::path db = scratch() / "exp.sqlite3";
  const fs::path peer_out = scratch() / "exp.csv";
  if (run_seconds(peer("load-header '" + csv.string() + "' '" + db.string() + "'")) < 0) {
    state.SkipWithError("sqlite3 did not run");
    return;
  }
  const double theirs = run_seconds(peer("export-header '" + db.string() + "' '" + peer_out.string() + "'"));
  report_against_sqlite3(state, ours, theirs);
}

}  // namespace

BENCHMARK(BM_ExportCsvWithHeader)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportCsvWithHeader)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
