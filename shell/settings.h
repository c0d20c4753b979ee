// The persistent defaults kept in QNB.SET, and the screens that change them.
#pragma once

#include <cstdint>
#include <string>

#include "shell/address_form.h"

constexpr uint8_t k_compat_mark = 20;

struct Settings {
  std::string db_path;  // at most 65 characters
  AddressForm field_defaults;
  char field_skip_marks[21];
  std::string transfer_format_name;  // at most 39 characters
  char transfer_extension[5];        // text, NUL and filler, kept as in memory
  uint8_t field_delimiter;
  uint8_t record_delimiter;
  char printer_port;  // '1'..'4'
  uint8_t background_colour;
  uint8_t foreground_colour;
  uint8_t entry_colour;
  uint8_t message_colour;
  uint8_t auto_upcase;
  uint8_t duplicate_checking;
  uint8_t error_beep;
  uint8_t field_skips_on;
  uint8_t auto_field_skip;
  uint8_t case_sensitive;
  uint8_t import_duplicate_checking;
  uint8_t auto_save;
  uint8_t list_auto_update;
};

Settings default_settings();

// QNB.SET in the current directory.
void load_settings();
bool save_settings();

// The file's bytes, and the record read back from them. Reading never goes
// past the bytes given; what they do not hold keeps its default.
std::string encode_settings(const Settings& s);
// Returns false when the bytes are no settings file (empty, or another mark).
bool decode_settings(const std::string& bytes, Settings* s);

void apply_colours();
bool ask_option(const char* name);
void options_screen();
void colour_screen();
// The two screens' highlighted items back on the first.
void reset_settings_screen_state();
