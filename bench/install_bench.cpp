// Installing a database: the three files created for 6,500 and 65,000
// addresses, without the installation screen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "db/database.h"
#include "db/db_state.h"
#include "platform/dos_file.h"

namespace {

struct BenchDir {
  std::filesystem::path path;
  BenchDir() {
    std::random_device random;
    path = std::filesystem::temp_directory_path() / ("qnb_install_bench_" + std::to_string(random()));
    std::filesystem::create_directories(path);
    setenv("QNB_DRIVE_Q", path.c_str(), 1);
  }
  ~BenchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

void BM_CreateDatabaseFiles(benchmark::State& state) {
  static BenchDir dir;
  db_path = "Q:\\BENCH";
  split_database_path();
  max_addresses = static_cast<uint16_t>(state.range(0));
  key_table_size = max_addresses;
  const DosTraffic before = dos_traffic();
  for (auto _ : state) {
    if (!create_database_files()) state.SkipWithError("create_database_files failed");
  }
  const DosTraffic after = dos_traffic();
  const double runs = static_cast<double>(state.iterations());
  state.counters["bytes_written"] = static_cast<double>(after.bytes_written - before.bytes_written) / runs;
  state.counters["writes"] = static_cast<double>(after.writes - before.writes) / runs;
  state.counters["bytes_read"] = static_cast<double>(after.bytes_read - before.bytes_read) / runs;
  state.SetBytesProcessed(static_cast<int64_t>(after.bytes_written - before.bytes_written));
}
BENCHMARK(BM_CreateDatabaseFiles)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
