// Small helpers for the transfer tests: forms from field texts, layouts
// from field lists, and a record split of a whole file.
#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "shell/address_form.h"
#include "transfer/charset.h"
#include "transfer/text_records.h"
#include "transfer/transfer_format.h"

inline AddressForm form_with(std::initializer_list<std::pair<int, std::string>> fields) {
  AddressForm f = blank_form();
  for (const auto& [field, text] : fields)
    std::memcpy(f.data() + k_address_field[field].offset, text.data(),
                std::min(text.size(), static_cast<size_t>(k_address_field[field].width)));
  return f;
}

// The field's text with its trailing blanks taken off.
inline std::string field_of(const AddressForm& f, int field) {
  std::string s(f.data() + k_address_field[field].offset, static_cast<size_t>(k_address_field[field].width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// fields in record order; each with its form width unless sizes are given.
inline RecordLayout layout_of(std::initializer_list<int> fields, std::initializer_list<int> sizes = {}) {
  RecordLayout l = default_layout();
  l.count = 0;
  for (int f : fields) l.order[static_cast<size_t>(l.count++)] = static_cast<uint8_t>(f);
  auto s = sizes.begin();
  for (int f : fields)
    if (s != sizes.end()) l.size[static_cast<size_t>(f)] = static_cast<uint8_t>(*s++);
  return l;
}

inline std::vector<std::string> split_records(const std::string& file, uint8_t terminator) {
  TextScan scan;
  scan_text(scan, reinterpret_cast<const uint8_t*>(file.data()), file.size(), terminator);
  finish_scan(scan);
  uint64_t left = scan.terminators;
  TransferInput in = input_from_bytes(file);
  std::vector<std::string> out;
  std::string record;
  while (next_text_record(in, terminator, left, record)) out.push_back(record);
  return out;
}
