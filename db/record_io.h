// Record transfers: one positioned read or write per call (no seek before
// it). While an import stores, addresses and key slots are read through the
// record memory (db/record_memory.h) and every write keeps it current.
#pragma once

#include <cstdint>
#include <string>

#include "db/records.h"
#include "platform/dos_file.h"

// Records of size bytes numbered from 1; true when every byte moved. No message.
bool read_records(DosHandle handle, void* buffer, uint16_t first, uint16_t count, uint32_t size);
[[nodiscard]] bool write_records(DosHandle handle, const void* buffer, uint16_t first, uint16_t count, uint32_t size);

// These work on the open database's files and the work areas of db_state.h.
bool read_control_record();
[[nodiscard]] bool write_control_record();
// buffer holds count x 148 bytes; a short read blanks all of it.
bool read_addresses(uint8_t* buffer, uint16_t first, uint16_t count);
bool read_address(AddressRecord& record, uint16_t n);
[[nodiscard]] bool write_address(const AddressRecord& record, uint16_t n);
// count consecutive addresses from first, and count long-field records
// from number first, each in one write. No message.
[[nodiscard]] bool write_addresses(const uint8_t* buffer, uint16_t first, uint16_t count);
[[nodiscard]] bool write_long_fields(const LongFieldBlock* blocks, uint32_t first, size_t count);
// Only the chain links of address n (key_slot and next_same_name), as the
// index rebuild sets them. No message.
[[nodiscard]] bool write_address_links(uint16_t n, uint16_t key_slot, uint16_t next_same_name);
bool read_lastname_key(uint16_t slot);
[[nodiscard]] bool write_lastname_key(uint16_t slot);
bool read_long_field(uint32_t number);
[[nodiscard]] bool write_long_field(uint32_t number);

bool file_exists(const std::string& path);
