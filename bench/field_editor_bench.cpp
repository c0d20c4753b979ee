// Key throughput of the field editor: a long key file replayed through the
// headless console into an address screen of 21 fields.
#include <benchmark/benchmark.h>

#include <string>

#include "db/address_fields.h"
#include "shell/address_form.h"
#include "shell/field_editor.h"
#include "shell/screen.h"
#include "shell/shell_state.h"
#include "tests/shell/headless_fixture.h"

namespace {

constexpr int k_addresses = 1000;

// One address typed field by field, then moved about and corrected.
// Returns the key file text and adds its key count to *keys.
std::string address_keys(int n, long* keys) {
  static const char* const words[] = {"mr.",  "john smith", "q",         "doe-jones",   "12 main street",
                                      "apt 4", "",          "new york",  "ny",          "10001",
                                      "1234",  "212",       "555",       "0123",        "x",
                                      "",      "y",         "",          "a customer", "since 1989",
                                      "."};
  std::string text;
  for (int i = 1; i <= k_address_fields; ++i) {
    std::string word = words[i - 1];
    if (i == 10) word = std::to_string(10000 + n % 90000);
    const int width = k_address_field[i].width;
    if (static_cast<int>(word.size()) > width) word.resize(static_cast<size_t>(width));
    if (!word.empty()) {
      text += "\"" + word + "\" ";
      *keys += static_cast<long>(word.size());
    }
    // A full field has moved on by itself.
    if (static_cast<int>(word.size()) < width) {
      text += "<RET> ";
      ++*keys;
    }
  }
  const char* const moves[] = {"<HOME>", "<RIGHT>", "<RIGHT>", "<RIGHT>", "<INS>",  "<DEL>",  "<BS>",
                               "<TAB>",  "<TAB>",   "<LEFT>",  "<LEFT>",  "<STAB>", "<RIGHT>", "<RIGHT>",
                               "<DEL>",  "<INS>",   "<TAB>",   "<C-C>",   "<RET>",  "<RET>"};
  for (const char* m : moves) {
    text += m;
    text += ' ';
    ++*keys;
  }
  text += "\n";
  return text;
}

void address_table() {
  field_table.field_count = k_address_fields;
  for (int i = 1; i <= k_address_fields; ++i)
    field_table.field[i] = FieldSpec{i + 2, 30, k_address_field[i].width, k_address_field[i].offset};
  field_table.total_length = k_form_used;
  field_table.current_field = 1;
  field_table.cursor_offset = 0;
}

void BM_EditFields(benchmark::State& state) {
  long keys = 0;
  std::string script;
  for (int n = 0; n < k_addresses; ++n) script += address_keys(n, &keys);
  script += "<END>";
  ++keys;

  settings = default_settings();
  settings.field_skips_on = 1;
  settings.field_skip_marks[2] = 'X';
  settings.field_skip_marks[10] = 'X';
  address_rules = true;
  const KeySet terminators(1, key_byte(key::end));
  AddressForm form = blank_form();

  for (auto _ : state) {
    state.PauseTiming();
    if (!start_headless(script)) {
      state.SkipWithError("key file refused");
      return;
    }
    address_table();
    form = blank_form();
    draw_fields(form.data(), k_form_size);
    state.ResumeTiming();
    if (edit_fields(form.data(), k_form_size, terminators) != key::end) state.SkipWithError("editing ended early");
    benchmark::DoNotOptimize(form.data());
  }
  state.counters["keys"] = static_cast<double>(keys);
  state.counters["keys_per_second"] =
      benchmark::Counter(static_cast<double>(keys), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EditFields)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
