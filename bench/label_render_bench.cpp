// Rendering the rows of a 3-across form for 65,000 addresses held in memory
// (no disk): the LETTER30 layout, squeezed names, closing-up street lines and
// zip codes with and without their extension. Reports the heap allocations
// made inside the timed loop, which must be none.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "db/address_fields.h"
#include "print/form_file.h"
#include "print/label_render.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// The replacements below pair malloc with free themselves; GCC's check sees
// only the inlined free against a new-expression.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  ++allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++allocations;
  return std::malloc(n == 0 ? 1 : n);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int k_addresses = 65000;

void put(AddressForm& a, int field, const std::string& text) {
  std::memcpy(a.data() + k_address_field[field].offset, text.data(),
              std::min(text.size(), static_cast<size_t>(k_address_field[field].width)));
}

std::vector<AddressForm> make_addresses() {
  std::vector<AddressForm> all(k_addresses, blank_form());
  for (int i = 0; i < k_addresses; ++i) {
    AddressForm& a = all[static_cast<size_t>(i)];
    if (i % 4 == 0) put(a, 1, "Dr.");
    put(a, 2, "First" + std::to_string(i % 977));
    if (i % 3 == 0) put(a, 3, "Q");
    put(a, 4, "Lastname" + std::to_string(i));
    put(a, 5, std::to_string(i % 9000 + 1) + " Main Street");
    if (i % 5 == 0) put(a, 6, "Suite " + std::to_string(i % 300));
    put(a, 8, "Springfield");
    put(a, 9, "IL");
    put(a, 10, std::to_string(60000 + i % 9999));
    if (i % 2 == 0) put(a, 11, std::to_string(1000 + i % 8999));
  }
  return all;
}

FormSpec letter_form() {
  FormSpec f;
  clear_form(f);
  std::memcpy(f.size_text, "3027000602" "6000", k_size_chars);
  convert_size_numbers(f);
  allocate_layout(f);
  const char* rows[6] = {" @T F M. L", " @1", " @2", " @3", " @C, S ZZZZZZZZZ", ""};
  for (int r = 0; r < 6; ++r) std::memcpy(f.layout.get() + r * 27, rows[r], std::strlen(rows[r]));
  return f;
}

void BM_RenderRows3Across(benchmark::State& state) {
  const std::vector<AddressForm> addresses = make_addresses();
  const FormSpec form = letter_form();
  std::vector<char> row(static_cast<size_t>(form_row_buffer_size(form)));
  const size_t block = static_cast<size_t>(form.lines_per_form * form.spaces_across);
  long allocated = 0;
  for (auto _ : state) {
    const long before = allocations.load();
    for (int i = 0; i < k_addresses; i += 3) {
      std::memset(row.data(), ' ', label_row_bytes(form));
      for (int c = 0; c < 3 && i + c < k_addresses; ++c)
        render_label(form, addresses[static_cast<size_t>(i + c)], static_cast<uint16_t>(i + c + 1),
                     row.data() + static_cast<size_t>(c) * block);
      benchmark::DoNotOptimize(row.data());
    }
    allocated += allocations.load() - before;
  }
  state.counters["allocations"] = static_cast<double>(allocated);
  state.counters["labels/s"] =
      benchmark::Counter(static_cast<double>(k_addresses) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderRows3Across)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
