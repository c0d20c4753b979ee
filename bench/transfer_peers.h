// What the transfer benchmarks share: timing a peer's command, the empty
// database B:\IMP that an import fills, the list of all its addresses, the
// last names of their files, timing our export and reporting beside sqlite3.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/last_names.h"
#include "db/database.h"
#include "db/db_state.h"
#include "db/record_io.h"
#include "tests/shell/headless_fixture.h"
#include "transfer/transfer_manager.h"

inline double run_once(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of three runs, as the machine may be busy with other work.
inline double run_seconds(const std::string& command) {
  double t[3];
  for (double& x : t)
    if ((x = run_once(command)) < 0) return -1;
  std::sort(t, t + 3);
  return t[1];
}

inline std::string peer(const std::string& args) {
  return std::string("sh '") + QNB_PEERS + "/sqlite3_transfer.sh' " + args;
}

inline void empty_database(int count) {
  close_database();
  db_path = "B:\\IMP";
  split_database_path();
  db_access_mode = AccessMode::read_write;
  max_addresses = static_cast<uint16_t>(count);
  key_table_size = static_cast<uint16_t>(count);
  create_database_files();
  address_handle = open_database_file(1);
  key_handle = open_database_file(2);
  long_field_handle = open_database_file(3);
  read_control_record();
  db_open = true;
}

// A manual list in dir of every address of the database IMP (a list of all
// addresses would be offered for updating first).
inline void write_list_of_all(const std::filesystem::path& dir, int count) {
  std::string bytes(1, static_cast<char>(255));
  bytes += std::string("IMP") + std::string(6, '\0');
  bytes += std::string(4, '\0') + std::string(8, ' ') + static_cast<char>(20) + '\0';
  bytes += std::string(240, ' ');
  bytes += static_cast<char>(count & 0xFF);
  bytes += static_cast<char>(count >> 8);
  for (int n = 1; n <= count; ++n) {
    bytes += static_cast<char>(n & 0xFF);
    bytes += static_cast<char>(n >> 8);
  }
  while ((bytes.size() - 266) % 512 != 0) bytes += '\0';
  std::ofstream(dir / "ALL.LST", std::ios::binary | std::ios::trunc) << bytes;
}

// Exports the list ALL into out once an iteration, each from a console that
// answers the export's questions; the mean time in seconds.
inline double time_exports(benchmark::State& state, const std::filesystem::path& out) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(out);
    start_headless("\"OUT\" <RET> <RET> \"N\" <SPACE>");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    export_addresses();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return total / static_cast<double>(state.iterations());
}

// Ours beside sqlite3's time for the same work; a peer that did not run
// (theirs below 0) ends the benchmark with an error.
inline void report_against_sqlite3(benchmark::State& state, double ours, double theirs) {
  if (theirs <= 0) {
    state.SkipWithError("sqlite3 did not run");
    return;
  }
  state.counters["ours_ms"] = ours * 1e3;
  state.counters["sqlite3_ms"] = theirs * 1e3;
  state.counters["ratio"] = ours / theirs;
}
