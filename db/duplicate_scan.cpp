#include "db/duplicate_scan.h"

#include "db/address_scan.h"

namespace {

// How often the caller hears of the scan: often enough for a counter on the
// screen and an ESC to answer at once, seldom enough to cost nothing.
constexpr unsigned k_report_every = 250;

}  // namespace

KeyScan read_duplicate_keys(std::vector<DuplicateKey>& keys, const ScanStop& stop) {
  keys.clear();
  AddressScan scan;
  if (!scan.begin()) return KeyScan::out_of_memory;
  const unsigned last = scan.limit() > 0 ? scan.limit() - 1u : 0u;
  keys.reserve(last);
  for (unsigned number = 1; number <= last; ++number) {
    const auto n = static_cast<uint16_t>(number);
    if (scan.at(n) && !scan.deleted()) keys.push_back(duplicate_key(n, scan.record()));
    if (stop && (number % k_report_every == 0 || number == last) &&
        stop(n, static_cast<uint16_t>(last)))
      return KeyScan::stopped;
  }
  return KeyScan::read;
}

KeyScan read_duplicate_keys_of(const std::vector<uint16_t>& numbers, std::vector<DuplicateKey>& keys) {
  keys.clear();
  AddressScan scan;
  if (!scan.begin()) return KeyScan::out_of_memory;
  keys.reserve(numbers.size());
  for (const uint16_t n : numbers)
    if (scan.at(n) && !scan.deleted()) keys.push_back(duplicate_key(n, scan.record()));
  return KeyScan::read;
}
