// Opening, installing and committing the address database, and the Special
// Functions menu.
#pragma once

#include <cstdint>
#include <string>

#include "db/db_state.h"
#include "platform/dos_file.h"

enum class OpenResult { opened, not_opened, escaped };

// With ask, the name is entered on rows 24-25 (or picked); without, db_path
// as it stands is opened.
OpenResult open_database(bool ask);
// Read only when wanted: nothing is written, no lock is taken, a damaged
// index is not rebuilt.
bool open_database_files(AccessMode wanted = AccessMode::read_write);
// File k (1 address file, 2 key file, 3 long-field file) of db_path, opened
// in db_access_mode.
DosHandle open_database_file(int k);
// db_dir and db_name from db_path; a name of more than 8 characters is cut.
void split_database_path();
void close_database();
// Bumps change_counter, writes the control record, flushes the address,
// long-field and key files to the disk and reopens the address and
// long-field files; the program ends when one cannot be reopened. A failed
// write or flush says "Disk is full" and gives false.
bool commit_database();
void install_database();
// The three files of db_path for max_addresses addresses; closes the open
// database first.
bool create_database_files();
// 64 + 22 x key slots + 148 x addresses: the full address and key files.
uint32_t install_space_needed(uint16_t addresses);
// Free bytes on the drive of dir; false (after the message) when the drive
// cannot be read.
bool drive_free_space(const std::string& dir, uint64_t* free_bytes);
void special_functions_menu();
void disk_usage_status();
// The Special Functions menu back on its first item.
void reset_special_functions_state();
