// Asking for file names: typed names of new files with the overwrite
// question, the picker for existing files, and erasing a file.
#pragma once

#include <string>

constexpr int k_pick_existing = 1;
constexpr int k_type_new = 0;

int ask_file_name(const std::string& directory, std::string& target, const std::string& extension, int mode,
                  int row, const std::string& prompt);
int pick_file(const std::string& directory, const std::string& extension, std::string& target,
              const std::string& prompt);
void erase_file(const std::string& path);

// Directory search with wildcards: the first call after a search has ended
// starts a new one.
bool next_matching_file(const std::string& pattern, std::string* name);
