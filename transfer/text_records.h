// The bytes of one record in each text family, written from and read into
// an AddressForm: comma (quoted fields, CR LF), merge (Ctrl-R after each
// field, Ctrl-E after the record) and fixed (fields side by side, CR LF).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/address_form.h"
#include "transfer/transfer_format.h"
#include "transfer/transfer_input.h"

// A record holds at most this many bytes of text; a longer line goes on in
// the next record.
constexpr size_t k_max_record = 1000;

// Each appends one record with its terminator to out.
void write_comma_record(const AddressForm& form, const RecordLayout& layout, uint8_t delimiter, std::string& out);
void write_merge_record(const AddressForm& form, const RecordLayout& layout, std::string& out);
void write_fixed_record(const AddressForm& form, const RecordLayout& layout, std::string& out);
void write_record(TransferFamily family, const AddressForm& form, const RecordLayout& layout, uint8_t delimiter,
                  std::string& out);

// Splits text into records: the bytes up to and including the terminator,
// at most k_max_record of them, NUL read as a space. terminators_left is the
// number of terminators still ahead in the file: once none are, what
// remains is the tail after the last one and is no record.
bool next_text_record(TransferInput& in, uint8_t terminator, uint64_t& terminators_left, std::string& record);

// Each fills form (blanked first) from one record; false when a field runs
// into the terminator ("Incorrect field specifications").
bool read_comma_record(std::string_view record, const RecordLayout& layout, uint8_t delimiter, uint8_t terminator,
                       AddressForm& form);
bool read_merge_record(std::string_view record, const RecordLayout& layout, AddressForm& form);
bool read_fixed_record(std::string_view record, const RecordLayout& layout, uint8_t terminator, AddressForm& form);
