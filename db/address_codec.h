// The two shapes of an address: the stored AddressRecord (with its long
// fields in the long-field file) and the 300-character AddressForm.
#pragma once

#include <cstdint>
#include <vector>

#include "db/address_fields.h"
#include "db/records.h"
#include "shell/address_form.h"

// Short fields into current_record (and its sound code), the Last name into
// lastname_text, the long fields into long_field_texts. status, key_slot,
// next_same_name and long_field[] are left to the caller.
void pack_address(const AddressForm& form);
// current_record into form; long fields that cannot be read stay blank.
void unpack_address(AddressForm& form);
// The form of blanks with r's short fields; long field i's 30 characters
// into it (nullptr leaves it blank). unpack_address is the two together.
void unpack_short_fields(const AddressRecord& r, AddressForm& form);
void put_long_field(int i, const char* text, AddressForm& form);
// Address n (0: none) into current_record and form; a deleted address gives a
// blank form, which only current_record.status tells from a blank address.
void fetch_address(uint16_t n, AddressForm& form);

// Appends a 30-character text to the long-field file: its record number, or
// 0 for a blank text or a failed write ("Disk is full"). With pending, the
// record is numbered the same way but kept there for its caller to write.
uint32_t store_long_field(const char* text, std::vector<LongFieldBlock>* pending = nullptr);
// current_record.long_field[i] = store_long_field(long_field_texts[i]).
void store_long_fields(std::vector<LongFieldBlock>* pending = nullptr);

int16_t sound_code(const char* text, int length);
