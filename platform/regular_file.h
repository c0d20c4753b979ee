// Opening a file that must hold data: a FIFO, a device or a directory in its
// place would hang the reader or give nothing, so it is refused like a
// missing file.
#pragma once

#include <cstdio>

// The file at a host path opened for reading in binary, or nullptr when it
// cannot be opened or is not a regular file. Never waits for a writer.
std::FILE* open_regular_file(const char* path);

// Creates or empties the file at a host path; false when it cannot be
// written (a directory, a FIFO nobody reads, no permission). Never waits.
bool empty_file_for_writing(const char* path);
