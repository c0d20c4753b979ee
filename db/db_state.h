// The open database: its name, mode and file handles, and the record work
// areas every part of the program shares.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "db/records.h"
#include "platform/dos_file.h"
#include "shell/shell_state.h"

enum class AccessMode { read_write, read_only };

extern bool db_open;
extern AccessMode db_access_mode;
// Read only because another session has the database open (db_access_mode
// is read_only then): lists are not written either.
extern bool db_in_use_elsewhere;
// The database as entered, without extension; it is kept with the settings
// (saved in QNB.SET), so this is only another name for settings.db_path.
inline std::string& db_path = settings.db_path;
// db_dir, the directory of the open database, is kept with the shell's
// state: the macro dialogs start there too.
extern std::string db_name;  // at most 8 characters
extern DosHandle address_handle;
extern DosHandle key_handle;  // k_no_handle: the database has no key file
extern DosHandle long_field_handle;
// Holds this session's lock on the address file while a database is open
// read/write (db/database_lock.h).
extern DosHandle lock_handle;
extern uint16_t address_count;
// Copies of the control record's fields, taken at open.
extern uint16_t max_addresses;
extern uint16_t key_table_size;

// Work areas: one of each for the whole program.
extern ControlRecord control_record;
extern AddressRecord current_record;
extern LastnameKey key_buffer;
extern LongFieldRecord long_field_buffer;
// Filled by pack_address for storing a new or changed address: Street lines
// 2 and 3 and Comment lines 1 to 3, and the Last name.
extern std::array<std::array<char, 30>, k_long_fields> long_field_texts;
extern std::array<char, 20> lastname_text;

// Remembered for the open database and forgotten whenever one is opened:
// the list and form the Print Manager offers again, and where the last
// import began (its first address number; 0: no import to undo).
extern std::string current_list_name;
extern std::string current_form_name;
extern uint16_t last_import_start;
// Where it ended: the next address number after its last address.
extern uint16_t last_import_end;

// No database open (its files closed), every work area and memory as at
// program start, the undo memory of the address operations forgotten.
void reset_db_state();
