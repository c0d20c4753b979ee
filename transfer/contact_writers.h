// Addresses written for today's programs: comma-separated records under a
// header row of our field names (RFC 4180, UTF-8, CR LF), and vCard 4.0.
#pragma once

#include <cstdint>
#include <string>

#include "shell/address_form.h"
#include "transfer/transfer_format.h"

// The UTF-8 byte-order mark that spreadsheet programs look for.
constexpr char k_utf8_bom[] = "\xEF\xBB\xBF";

// The names of the layout's fields, then CR LF.
void write_csv_header(const RecordLayout& layout, std::string& out);
// The layout's fields, blanks at their ends taken off, in UTF-8, then CR LF.
void write_csv_record(const AddressForm& form, const RecordLayout& layout, std::string& out);

// One card: a UID, N, FN, and ADR, TEL, NOTE and our list indicators when
// they hold something; lines folded at 75 bytes, CR LF.
void write_vcard(const AddressForm& form, const std::string& uid, std::string& out);

// A UID that stays the same for an address on every export: a UUID made
// from the database's name and the address number.
std::string vcard_uid(const std::string& database, uint16_t number);
