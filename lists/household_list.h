// One address a household: a manual list of the addresses of another list,
// the lowest address number of each door only, so a mailing goes once to
// each door.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The addresses the open list names, in list order, holes left out.
std::vector<uint16_t> open_list_addresses();

// Of the list's entries (in list order), the present addresses one a door,
// in the same order; *present (when given) counts the present addresses.
// False when the addresses could not be read (no memory for the scan).
bool one_address_per_household(const std::vector<uint16_t>& entries, std::vector<uint16_t>* kept,
                               size_t* present = nullptr);

// A complete manual list of the open database holding entries, written
// whole beside the old file and renamed over it. False (dos_error()) when
// it could not be written; an old file of that name is then unchanged.
bool write_manual_list(const std::string& path, const std::vector<uint16_t>& entries);

// The List Manager item.
void one_address_a_household();
