// The format table and the layout every transfer starts from.
#include "transfer/transfer_format.h"

#include <cstring>

#include "shell/local_settings.h"
#include "transfer/transfer_state.h"

const TransferFormat k_transfer_format[k_transfer_formats] = {
    {'A', "WordPerfect", ".SF", k_ctrl_r, k_ctrl_e},
    {'B', "Microsoft Word", ".DOC", ',', '\n'},
    {'C', "Multimate", ".SEQ", ',', '\n'},
    {'D', "Wordstar", ".DTA", ',', '\n'},
    {'E', k_lotus_name, ".PRN", ',', '\n'},
    {'F', "Symphony", ".PRN", ',', '\n'},
    {'G', "dBase", ".DAT", ',', '\n'},
    {'H', "Framework", ".DAT", ',', '\n'},
    {'I', "ASCII Fixed Field", ".QNB", 0, '\n'},
    {'J', "ASCII Delimited", ".QNB", ',', '\n'},
    {'K', k_quenby1_name, ".QNB", 0, '\n'},
};

bool set_transfer_format(Settings& s, char key) {
  for (const TransferFormat& f : k_transfer_format) {
    if (f.key != key) continue;
    s.transfer_format_name = f.name;
    std::memset(s.transfer_extension, 0, sizeof s.transfer_extension);
    std::memcpy(s.transfer_extension, f.extension, std::strlen(f.extension));
    s.field_delimiter = f.field_delimiter;
    s.record_delimiter = f.record_delimiter;
    return true;
  }
  return false;
}

bool is_lotus_format(const Settings& s) { return s.transfer_format_name == k_lotus_name; }
bool is_quenby1_format(const Settings& s) { return s.transfer_format_name == k_quenby1_name; }

// The delimiters, not the name, decide the family: they are what the
// settings file keeps of a format.
TransferFamily write_family(const Settings& s) {
  if (s.field_delimiter == 0) return TransferFamily::fixed;
  if (s.field_delimiter == k_ctrl_r) return TransferFamily::merge;
  return TransferFamily::comma;
}

RecordLayout default_layout() {
  RecordLayout l;
  l.count = k_address_fields;
  for (int f = 1; f <= k_address_fields; ++f) {
    l.order[f - 1] = static_cast<uint8_t>(f);
    l.size[f] = static_cast<uint8_t>(k_address_field[f].width);
  }
  return l;
}

const TodayFormat* current_today_format() {
  const std::string chosen = today_format_chosen ? today_format_setting : local_setting(k_format_setting);
  for (const TodayFormat& f : k_today_format)
    if (chosen == f.setting) return &f;
  return nullptr;
}

bool choose_today_format(const TodayFormat* format) {
  today_format_chosen = true;
  today_format_setting = format ? format->setting : "";
  if (local_setting(k_format_setting) == today_format_setting) return true;
  return set_local_setting(k_format_setting, today_format_setting);
}

std::string current_format_name(const Settings& s) {
  const TodayFormat* f = current_today_format();
  return f ? f->menu_name : s.transfer_format_name;
}

std::string current_extension(const Settings& s) {
  const TodayFormat* f = current_today_format();
  return f ? f->extension : s.transfer_extension;
}
