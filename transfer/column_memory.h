// The column mappings the user made, remembered per header row in a file of
// our own beside QNB.SET, so that the next file with the same header (the
// next export of the same address book) is mapped the same way.
#pragma once

#include <string>
#include <vector>

// One header a line, newest first: the targets by column, comma-separated,
// then a tab and the column names, tab-separated (a tab, line break or
// backslash inside a name written as \t, \n, \r or \\). UTF-8.
constexpr char k_column_memory_file[] = "QNBPLUS.MAP";
constexpr size_t k_remembered_headers = 50;

// The mapping remembered for these column names, or an empty one.
std::vector<int> remembered_column_map(const std::vector<std::string>& names);
// Remembers it in front of the others; false when the file could not be
// written (dos_error()).
bool remember_column_map(const std::vector<std::string>& names, const std::vector<int>& map);
