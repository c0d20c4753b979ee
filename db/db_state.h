// The open database: its name, mode and file handles, and the record work
// areas every part of the program shares. db_path itself is settings.db_path.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_file.h"

enum class AccessMode { read_write, read_only };

extern bool db_open;
extern AccessMode db_access_mode;
extern std::string db_dir;   // "" or ending in "\" or ":"
extern std::string db_name;  // at most 8 characters
extern DosHandle address_file;
extern DosHandle key_file;  // k_no_handle: the database has no key file
extern DosHandle long_field_file;
extern uint16_t address_count;
extern uint16_t max_addresses;
extern uint16_t key_table_size;
