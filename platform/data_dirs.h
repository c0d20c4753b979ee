// Where the installed copy keeps its data files (qnb.hlp, the bundled forms).
// Both programs link this, so it depends on nothing else of the program.
#pragma once

#include <string>
#include <vector>

// The directories to look in, in order: share/qnb beside the bin directory
// the running program was started from, so that an installed tree works
// wherever it was copied; then the data directory the build was made for.
std::vector<std::string> data_directories();

// The first data directory's path of the file name, or "" when none has it.
std::string find_data_file(const std::string& name);
