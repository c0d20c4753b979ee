#include "db/db_state.h"

#include "db/address_operations.h"
#include "db/database.h"
#include "db/index_stamp.h"
#include "db/record_memory.h"

bool db_open = false;
AccessMode db_access_mode = AccessMode::read_write;
bool db_in_use_elsewhere = false;
std::string db_name;
DosHandle address_handle = k_no_handle;
DosHandle key_handle = k_no_handle;
DosHandle long_field_handle = k_no_handle;
DosHandle lock_handle = k_no_handle;
uint16_t address_count = 0;
uint16_t max_addresses = 0;
uint16_t key_table_size = 0;

ControlRecord control_record;
AddressRecord current_record = blank_address_record();
LastnameKey key_buffer = empty_lastname_key();
LongFieldRecord long_field_buffer = {};
std::array<std::array<char, 30>, k_long_fields> long_field_texts = {};
std::array<char, 20> lastname_text = {};

std::string current_list_name;
std::string current_form_name;
uint16_t last_import_start = 0;
uint16_t last_import_end = 0;

void reset_db_state() {
  for (DosHandle* h : {&address_handle, &key_handle, &long_field_handle, &lock_handle}) {
    if (*h != k_no_handle) dos_close(*h);
    *h = k_no_handle;
  }
  db_open = false;
  db_access_mode = AccessMode::read_write;
  db_in_use_elsewhere = false;
  db_dir.clear();
  db_name.clear();
  address_count = 0;
  max_addresses = 0;
  key_table_size = 0;
  control_record = ControlRecord{};
  current_record = blank_address_record();
  key_buffer = empty_lastname_key();
  long_field_buffer = {};
  long_field_texts = {};
  lastname_text = {};
  current_list_name.clear();
  current_form_name.clear();
  last_import_start = 0;
  last_import_end = 0;
  reset_address_operations_state();
  reset_special_functions_state();
  reset_record_memory_state();
  reset_index_stamp_state();
}
