// The printed manual of the help file: a table of contents with page numbers,
// then every topic in file order on numbered pages of 60 lines.
#pragma once

#include <cstdio>

#include "help/format/help_file.h"

// A chapter starts a new manual page: any topic but the first whose title
// begins with a capital I, V or X (the roman numerals of chapter titles).
bool is_chapter_topic(const HelpFile& file, int i);

// Writes the table of contents and the manual to out, lines ended by CR LF.
void write_manual(const HelpFile& file, std::FILE* out);
