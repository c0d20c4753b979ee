// The eleven transfer formats, the record layout of one transfer (which
// fields, in which order, how wide) and the families of record bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "db/address_fields.h"
#include "shell/address_form.h"
#include "shell/settings.h"

enum class TransferFamily { fixed, comma, merge, worksheet, csv, vcard };

struct TransferFormat {
  char key;
  const char* name;
  const char* extension;
  uint8_t field_delimiter;  // 0: fixed-width fields
  uint8_t record_delimiter;
};

constexpr int k_transfer_formats = 11;
extern const TransferFormat k_transfer_format[k_transfer_formats];

constexpr uint8_t k_ctrl_e = 5;
constexpr uint8_t k_ctrl_r = 18;
constexpr uint8_t k_ctrl_z = 26;

constexpr const char* k_lotus_name = "Lotus 1-2-3";
constexpr const char* k_quenby1_name = "Quenby 1.x";

// Formats of today's programs, after the eleven. The choice is kept in our
// own settings file (key transfer.format), so QNB.SET keeps the DOS format
// the DOS program reads.
struct TodayFormat {
  char key;
  const char* name;
  const char* menu_name;  // under File Format in the Transfer menu, whose frame is narrower
  const char* extension;
  const char* setting;  // the value of transfer.format
  TransferFamily family;
};

constexpr int k_today_formats = 2;
constexpr TodayFormat k_today_format[k_today_formats] = {
    {'L', "CSV with header (UTF-8)", "CSV with header", ".CSV", "csv", TransferFamily::csv},
    {'M', "vCard", "vCard", ".VCF", "vcard", TransferFamily::vcard},
};
constexpr const char* k_format_setting = "transfer.format";

// The format of today chosen, or nullptr when the DOS format of the
// settings is current.
const TodayFormat* current_today_format();
// Chooses a format of today by its key (nullptr: back to the DOS format);
// false when the choice could not be written to our settings file (it
// holds for this run all the same).
bool choose_today_format(const TodayFormat* format);
// The name (as the Transfer menu shows it) and extension of the current
// format, of either kind.
std::string current_format_name(const Settings& s);
std::string current_extension(const Settings& s);

// The format of the settings; a letter A-K sets it.
bool set_transfer_format(Settings& s, char key);
bool is_lotus_format(const Settings& s);
bool is_quenby1_format(const Settings& s);
// How records of the current format are written (import reads Lotus 1-2-3
// as a worksheet instead).
TransferFamily write_family(const Settings& s);

constexpr int k_max_columns = 26;  // worksheet columns A-Z

struct RecordLayout {
  int count = 0;                          // fields in the record
  std::array<uint8_t, k_address_fields> order{};  // field numbers 1-21
  // Fixed family: the width of each field in the record (0-99), by field number.
  std::array<uint8_t, k_address_fields + 1> size{};
  // Worksheet import: the field of each column A-Z, 0 for none.
  std::array<uint8_t, k_max_columns> column_field{};
};

// All 21 fields in form order, each as wide as in the form.
RecordLayout default_layout();
