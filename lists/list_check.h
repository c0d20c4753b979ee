// Whether a list file belongs to the open database: the list pickers offer
// only such files (pass list_belongs_to_database as the picker's filter).
#pragma once

#include <string>

// True when the file opens for reading and writing, its header carries the
// compatibility mark and names db_name as its owner.
bool list_belongs_to_database(const std::string& path);
bool list_belongs_to_database(const std::string& directory, const std::string& file_name);
