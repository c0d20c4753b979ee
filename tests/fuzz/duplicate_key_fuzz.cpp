// libFuzzer target: fuzzed bytes read as stored address records (148 bytes
// each, whatever they hold), their comparison keys made, and the person and
// household groups and the one-a-door list built over them. Built and run by
// tools/fuzz.sh.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "db/duplicate_groups.h"
#include "db/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<DuplicateKey> keys;
  for (size_t at = 0; at + k_address_record_size <= size; at += k_address_record_size)
    keys.push_back(duplicate_key(static_cast<uint16_t>(keys.size() + 1), decode_address_record(data + at)));
  // The rest, shorter than a record, as the text of a street line and a name.
  const std::string_view tail(reinterpret_cast<const char*>(data) + size - size % k_address_record_size,
                              size % k_address_record_size);
  std::string house;
  std::string street;
  normalize_street(tail, &house, &street);
  given_name(compare_name(tail));

  for (const AddressGroup& g : person_groups(keys))
    if (g.size() < 2 || !std::is_sorted(g.begin(), g.end())) std::abort();
  for (const AddressGroup& g : household_groups(keys))
    if (g.size() < 2) std::abort();
  if (one_per_household(keys).size() > keys.size()) std::abort();
  return 0;
}
