// The column mapping screen of an import of today's formats: each column
// of the file with its name, its first value and the field it goes to,
// which the user changes before the import starts.
#pragma once

#include <string>
#include <vector>

// Rows of columns shown at once.
constexpr int k_map_rows = 12;

// Edits map (one target per column); false when the user gave up (ESC).
bool column_map_dialog(const char* title, const std::vector<std::string>& names,
                       const std::vector<std::string>& first_values, std::vector<int>& map);
