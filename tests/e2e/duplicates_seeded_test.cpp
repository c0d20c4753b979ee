// The duplicate search on the seeded database: every planted duplicate and
// household found, no group of different people or of neighbours.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

#include "db/database.h"
#include "db/db_state.h"
#include "db/duplicate_groups.h"
#include "db/duplicate_scan.h"
#include "tests/duplicates/seeded_addresses.h"
#include "tests/e2e/db_build.h"
#include "tests/e2e/run_qnb.h"

namespace {

// Pairs of addresses within the groups, and the pairs the tags say belong
// together.
using Pairs = std::set<std::pair<uint16_t, uint16_t>>;

Pairs pairs_of(const std::vector<AddressGroup>& groups) {
  Pairs p;
  for (const AddressGroup& g : groups)
    for (size_t i = 0; i < g.size(); ++i)
      for (size_t j = i + 1; j < g.size(); ++j) p.insert({g[i], g[j]});
  return p;
}

Pairs tagged_pairs(const std::vector<SeededAddress>& rows, char kind) {
  std::map<std::string, std::vector<uint16_t>> by_tag;
  for (size_t i = 0; i < rows.size(); ++i)
    if (!rows[i].tag.empty() && rows[i].tag[0] == kind) by_tag[rows[i].tag].push_back(static_cast<uint16_t>(i + 1));
  std::vector<AddressGroup> groups;
  for (auto& [tag, numbers] : by_tag) groups.push_back(numbers);
  return pairs_of(groups);
}

void report(const char* what, const Pairs& found, const Pairs& truth) {
  size_t right = 0;
  for (const auto& p : found) right += truth.count(p);
  const double recall = truth.empty() ? 1.0 : static_cast<double>(right) / static_cast<double>(truth.size());
  const double precision = found.empty() ? 1.0 : static_cast<double>(right) / static_cast<double>(found.size());
  std::cout << what << ": " << right << " of " << truth.size() << " pairs found, " << found.size()
            << " pairs grouped; recall " << recall << ", precision " << precision << "\n";
  EXPECT_EQ(recall, 1.0) << what;
  EXPECT_EQ(precision, 1.0) << what;
}

TEST(SeededDuplicates, EveryPlantedPairAndHouseholdAndNoOtherGroup) {
  TempDir dir;
  const std::vector<SeededAddress> rows = seeded_addresses(dir.path);
  ASSERT_EQ(rows.size(), 2040u);
  std::vector<AddressForm> forms;
  for (const SeededAddress& a : rows) forms.push_back(a.form);
  build_database(dir.path, forms, {}, 2100);
  ASSERT_TRUE(open_database_files());
  ASSERT_TRUE(read_control_record());

  std::vector<DuplicateKey> keys;
  ASSERT_EQ(read_duplicate_keys(keys), KeyScan::read);
  ASSERT_EQ(keys.size(), rows.size());

  const Pairs person_truth = tagged_pairs(rows, 'P');
  ASSERT_EQ(person_truth.size(), 40u);
  report("same person", pairs_of(person_groups(keys)), person_truth);

  const std::vector<AddressGroup> households = household_groups(keys);
  EXPECT_EQ(households.size(), 15u);
  report("same household", pairs_of(households), tagged_pairs(rows, 'H'));
  close_database();
}

}  // namespace
