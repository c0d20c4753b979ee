// vCard files (versions 2.1, 3.0 and 4.0, as phones and address books write
// them) read card by card into the values of a fixed set of columns, so that
// a card is mapped to an address as a row of a comma file is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transfer/transfer_input.h"

// A property line (after unfolding) longer than this ends the reading,
// unless it is one we do not use (a photo), which is passed over.
constexpr size_t k_max_vcard_line = 1000 * 1000;

enum VcardColumn {
  vc_prefix,
  vc_given,
  vc_additional,
  vc_family,
  vc_suffix,
  vc_full_name,  // only for a card without N
  vc_organization,
  vc_job_title,
  vc_street,  // street lines, then the extended address and the post office box
  vc_city,
  vc_region,
  vc_postal_code,
  vc_country,
  vc_phone,
  vc_email,
  vc_note,
  vc_list1,
  vc_list2,
  vc_list3,
  vc_list4,
  k_vcard_columns
};

// The column names, as the mapping screen shows them and the name table
// maps them.
extern const char* const k_vcard_column_name[k_vcard_columns];

// Our own property for the four list indicators, which vCard has no place for.
constexpr const char* k_vcard_lists_property = "X-QUENBY-LISTS";

enum class VcardStatus { card, end, error };

struct VcardReader {
  TransferInput* input = nullptr;
  uint64_t line = 1;       // the physical line read next
  uint64_t card_line = 0;  // the line the card just read began on
  std::string error;
  // A physical line read ahead to see whether it continues the one before.
  std::string ahead;
  bool have_ahead = false;
  bool ahead_at_end = false;
};

void start_vcard(VcardReader& r, TransferInput& in);
// The next card's values as UTF-8, one per VcardColumn.
VcardStatus next_vcard(VcardReader& r, std::vector<std::string>& values);
