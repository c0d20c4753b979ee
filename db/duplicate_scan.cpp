#include "db/duplicate_scan.h"

#include <array>

#include "db/db_state.h"
#include "db/record_io.h"

namespace {

constexpr uint16_t k_run = 10;
// How often the caller hears of the scan: often enough for a counter on the
// screen and an ESC to answer at once, seldom enough to cost nothing.
constexpr uint16_t k_report_every = 250;

}  // namespace

bool read_duplicate_keys(std::vector<DuplicateKey>& keys, const ScanStop& stop) {
  keys.clear();
  const uint16_t limit = control_record.next_address_number;
  const uint16_t total = limit > 0 ? static_cast<uint16_t>(limit - 1) : 0;
  keys.reserve(total);
  std::array<uint8_t, k_run * k_address_record_size> block{};
  for (uint32_t first = 1; first < limit; first += k_run) {
    const auto count = static_cast<uint16_t>(std::min<uint32_t>(k_run, limit - first));
    if (!read_addresses(block.data(), static_cast<uint16_t>(first), count)) return true;
    for (uint16_t i = 0; i < count; ++i) {
      const uint8_t* bytes = block.data() + i * k_address_record_size;
      if (record_status(bytes) == k_status_deleted) continue;
      keys.push_back(duplicate_key(static_cast<uint16_t>(first + i), decode_address_record(bytes)));
    }
    const uint32_t done = first + count - 1;
    if (stop && (done % k_report_every < k_run || done == total) && stop(static_cast<uint16_t>(done), total))
      return false;
  }
  return true;
}
