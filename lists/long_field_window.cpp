#include "lists/long_field_window.h"

#include <new>

#include "db/db_state.h"
#include "db/records.h"
#include "platform/dos_file.h"

namespace {
constexpr uint32_t k_window_records = 2048;
}

bool take_long_field_window(LongFieldWindow& w) {
  w.bytes.reset(new (std::nothrow) char[k_window_records * k_long_field_size]);
  w.first = 0;
  w.records = 0;
  return w.bytes != nullptr;
}

const char* long_field_text(LongFieldWindow& w, uint32_t number) {
  if (number == 0 || !w.bytes) return nullptr;
  if (number >= w.first && number - w.first < w.records) return &w.bytes[(number - w.first) * k_long_field_size];
  const uint64_t position = static_cast<uint64_t>(number - 1) * k_long_field_size;
  w.first = number;
  w.records = 0;
  if (position > UINT32_MAX || long_field_handle == k_no_handle ||
      !dos_seek(long_field_handle, static_cast<uint32_t>(position)))
    return nullptr;
  const long got = dos_read(long_field_handle, w.bytes.get(), k_window_records * k_long_field_size);
  if (got > 0) w.records = static_cast<uint32_t>(got) / k_long_field_size;
  return w.records > 0 ? w.bytes.get() : nullptr;
}
