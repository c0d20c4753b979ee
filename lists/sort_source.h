// The addresses a sort takes its keys from: read from the open database a
// block at a time while the list names them in increasing order (as an
// automatic list does), one at a time otherwise, and only the fields the
// keys need. Nothing is reported: what cannot be read gives spaces.
#pragma once

#include <cstdint>

#include "lists/sort.h"
#include "shell/address_form.h"

// Takes the read buffer; false when it cannot be had.
bool begin_sort_source(const SortKeys keys);
// The key fields of address n into form (the rest stays as it is); a
// deleted address, 0, or a number the database has not given out, as spaces.
void sort_source_fetch(uint16_t n, AddressForm& form);
void end_sort_source();
