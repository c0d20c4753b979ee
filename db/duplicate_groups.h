// Grouping addresses by their comparison keys: the same person written more
// than once, and the several people at one door.
#pragma once
#include <cstdint>
#include <vector>

#include "db/duplicate_key.h"

using AddressGroup = std::vector<uint16_t>;  // address numbers, ascending

// Whether the names may be one person's: the same last name, the same first
// name or given name or one of them an initial of the other, and middle
// initials that do not differ (one may be missing). *strength (when given)
// is 0 for the same first and middle, 1 for a nickname or a missing middle
// initial, 2 for an initial.
bool same_person_name(const DuplicateKey& a, const DuplicateKey& b, int* strength = nullptr);

// The same name, and the same house number and street (zip codes not
// differing) or the same zip code and phone.
bool same_person(const DuplicateKey& a, const DuplicateKey& b);

// Groups of two or more addresses of one person. Pairs join groups strongest
// first, and a group takes an address only when its name goes with every
// name in the group, so an initial or a missing middle initial never joins
// two different people ("J Smith" beside John and Jane). Groups are in the
// order of their lowest address number.
std::vector<AddressGroup> person_groups(const std::vector<DuplicateKey>& keys);

// Groups of the addresses at one door (household_key) where more than one
// person lives, in the order of their lowest address number.
std::vector<AddressGroup> household_groups(const std::vector<DuplicateKey>& keys);

// Of keys (in list order), the addresses a mailing goes to once a door: the
// lowest address number of each door, and every address whose door is not
// known; in the order given.
std::vector<uint16_t> one_per_household(const std::vector<DuplicateKey>& keys);
