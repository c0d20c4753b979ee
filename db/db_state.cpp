#include "db/db_state.h"

bool db_open = false;
AccessMode db_access_mode = AccessMode::read_write;
std::string db_dir;
std::string db_name;
DosHandle address_handle = k_no_handle;
DosHandle key_handle = k_no_handle;
DosHandle long_field_handle = k_no_handle;
uint16_t address_count = 0;
uint16_t max_addresses = 0;
uint16_t key_table_size = 0;

ControlRecord control_record;
AddressRecord current_record = blank_address_record();
LastnameKey key_buffer = empty_lastname_key();
LongFieldRecord long_field_buffer = {};
std::array<std::array<char, 30>, k_long_fields> long_field_texts = {};
std::array<char, 20> lastname_text = {};
