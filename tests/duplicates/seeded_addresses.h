// The seeded address set of the duplicate tests, made by
// make_seeded_addresses.py: 2,000 distinct people, 15 planted households and
// 40 planted duplicates, each address with its tag (P<k>, H<k> or empty).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/address_fields.h"
#include "platform/cp437.h"
#include "shell/address_form.h"

struct SeededAddress {
  std::string tag;
  AddressForm form;
};

inline void put_field(AddressForm& form, int field, const std::string& utf8) {
  const std::string text = utf8_to_cp437(utf8);
  const AddressField& f = k_address_field[field];
  std::memcpy(form.data() + f.offset, text.data(), std::min<size_t>(text.size(), static_cast<size_t>(f.width)));
}

// Runs the script into dir and reads what it wrote; empty (after a test
// failure) when it could not run.
inline std::vector<SeededAddress> seeded_addresses(const std::filesystem::path& dir) {
  const std::filesystem::path out = dir / "seeded.tsv";
  const std::string command = std::string("python3 '") + QNB_TEST_DATA + "/duplicates/make_seeded_addresses.py' '" +
                              out.string() + "'";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << "could not run " << command;
    return {};
  }
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);  // the header
  std::vector<SeededAddress> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream s(line);
    for (std::string c; std::getline(s, c, '\t');) cols.push_back(c);
    cols.resize(10);
    SeededAddress a{cols[0], blank_form()};
    put_field(a.form, 2, cols[1]);
    put_field(a.form, 3, cols[2]);
    put_field(a.form, 4, cols[3]);
    put_field(a.form, 5, cols[4]);
    put_field(a.form, 8, cols[5]);
    put_field(a.form, 9, cols[6]);
    put_field(a.form, 10, cols[7]);
    put_field(a.form, 11, cols[8]);
    if (cols[9].size() == 10) {
      put_field(a.form, 12, cols[9].substr(0, 3));
      put_field(a.form, 13, cols[9].substr(3, 3));
      put_field(a.form, 14, cols[9].substr(6, 4));
    }
    rows.push_back(a);
  }
  return rows;
}
