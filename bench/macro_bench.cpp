// Plays back a macro of 100,000 keys typed into an address-like screen of 21
// fields: the rate at which a macro drives the field editor.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "shell/field_editor.h"
#include "shell/macro.h"
#include "shell/shell_state.h"

namespace {

constexpr int k_keys = 100'000;

void setup_fields() {
  static const int widths[21] = {10, 15, 1, 20, 30, 30, 30, 20, 2, 5, 4, 3, 3, 4, 1, 1, 1, 1, 30, 30, 30};
  field_table = FieldTable{};
  int offset = 0;
  for (int i = 1; i <= 21; ++i) {
    field_table.field[i] = {3 + i, 20, widths[i - 1], offset};
    offset += widths[i - 1];
  }
  field_table.field_count = 21;
  field_table.total_length = offset;
  field_table.current_field = 1;
  field_table.cursor_offset = 0;
}

void BM_MacroPlayback(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / "qnb_macro_bench";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  {
    // Typing with a RETURN now and then to move on, and the cursor keys.
    std::string bytes(1, '\x14');
    const char pattern[] = "Hello world.\r\xB5\xB3";  // ... RETURN, Left, Right (scan codes 75, 77)
    for (int i = 0; static_cast<int>(bytes.size()) < k_keys; ++i) bytes += pattern[i % (sizeof pattern - 1)];
    bytes.resize(k_keys);
    bytes += '\xB1';  // End finishes the editing
    bytes += '\xA4';
    bytes.resize((bytes.size() + 255) / 256 * 256, '\0');
    std::ofstream(dir / "BENCH.CMD", std::ios::binary) << bytes;
  }
  settings = default_settings();
  char buffer[300];
  KeySet terminators;
  terminators += key_byte(-79);  // End
  for (auto _ : state) {
    setup_fields();
    fill_blanks(buffer, 300);
    start_playback("BENCH");
    benchmark::DoNotOptimize(edit_fields(buffer, sizeof buffer, terminators));
  }
  state.SetItemsProcessed(state.iterations() * k_keys);
  state.counters["keys_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * k_keys, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MacroPlayback)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
