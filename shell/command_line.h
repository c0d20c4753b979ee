// What qnb answers from its command line alone, before the terminal is
// touched: the GNU long options, and a database name it could not keep.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// -1 when the program is to run. Otherwise the answer has been written and
// this is the exit code: --help and --version on out (0); an unknown long
// option, or a database name longer than 65 characters or holding a blank,
// on err (2). The DOS switches, "@macro" and other words are left to run_qnb.
int answer_command_line(const std::vector<std::string>& words, std::FILE* out, std::FILE* err);

// The hint given where a name typed in the program holds a blank, in lines
// (parted by "\n") of at most width characters: the drive mapping that names
// the same file without one.
std::string blank_name_hint(const std::string& typed, size_t width);
