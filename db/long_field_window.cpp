#include "db/long_field_window.h"

#include <new>

#include "db/db_state.h"
#include "platform/dos_file.h"

namespace {

constexpr uint32_t k_window_records = 2048;

uint64_t record_position(uint32_t number) { return static_cast<uint64_t>(number - 1) * k_long_field_size; }

}  // namespace

bool take_long_field_window(LongFieldWindow& w) {
  w.bytes.reset(new (std::nothrow) char[k_window_records * k_long_field_size]);
  w.first = 0;
  w.records = 0;
  return w.bytes != nullptr;
}

const char* long_field_text(LongFieldWindow& w, uint32_t number) {
  if (number == 0 || !w.bytes || long_field_handle == k_no_handle) return nullptr;
  if (number >= w.first && number - w.first < w.records) return &w.bytes[(number - w.first) * k_long_field_size];
  const uint64_t position = record_position(number);
  if (position > UINT32_MAX) return nullptr;
  // Just past the window (or no window yet): the next stretch of the file.
  const bool ahead = w.records == 0 || (number >= w.first && number - w.first < 2 * k_window_records);
  if (!ahead) {
    const long got = dos_read_at(long_field_handle, w.single.data(), w.single.size(), static_cast<uint32_t>(position));
    return got == static_cast<long>(w.single.size()) ? reinterpret_cast<const char*>(w.single.data()) : nullptr;
  }
  w.first = number;
  w.records = 0;
  const long got = dos_read_at(long_field_handle, w.bytes.get(), k_window_records * k_long_field_size,
                               static_cast<uint32_t>(position));
  if (got > 0) w.records = static_cast<uint32_t>(got) / k_long_field_size;
  return w.records > 0 ? w.bytes.get() : nullptr;
}
