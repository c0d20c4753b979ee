// Settings of our own that the DOS program does not have. They live in
// QNBPLUS.CFG beside QNB.SET, which stays byte for byte what the DOS program
// reads; the DOS program never opens this file. Each line is "key=value";
// a missing or damaged file, or a missing value, means the default.
#pragma once

#include <string>

constexpr char k_local_settings_file[] = "QNBPLUS.CFG";

std::string local_setting(const std::string& key, const std::string& fallback = "");
// Keeps the value and rewrites the file whole; lines of keys this build does
// not know are kept. False when the key or value cannot be stored (a key of
// other than a-z, 0-9, '.', '_' and '-'; a line break in the value) or the
// file could not be written (dos_error()).
[[nodiscard]] bool set_local_setting(const std::string& key, const std::string& value);
// Reads the file of the current directory; called where QNB.SET is read.
void load_local_settings();
// Nothing read, nothing held.
void reset_local_settings_state();
