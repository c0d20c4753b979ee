#include "shell/local_settings.h"

#include <map>
#include <string_view>

#include "platform/replace_file.h"

namespace {

// A settings file of a few lines; anything larger is no file of ours.
constexpr long k_max_bytes = 64 * 1024;

std::map<std::string, std::string> values;

bool valid_key(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (const char c : key) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

bool valid_value(std::string_view value) {
  return value.size() <= 1024 && value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

void parse(const std::string& bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line(bytes.data() + pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq);
    const std::string_view value = line.substr(eq + 1);
    if (valid_key(key) && valid_value(value)) values[std::string(key)] = std::string(value);
  }
}

}  // namespace

std::string local_setting(const std::string& key, const std::string& fallback) {
  const auto it = values.find(key);
  return it == values.end() ? fallback : it->second;
}

bool set_local_setting(const std::string& key, const std::string& value) {
  if (!valid_key(key) || !valid_value(value)) return false;
  std::map<std::string, std::string> next = values;
  next[key] = value;
  std::string bytes = "# Quenby Plus for Linux: settings the DOS program does not have\n";
  for (const auto& [k, v] : next) bytes += k + "=" + v + "\n";
  ReplaceFile file;
  if (!file.begin(k_local_settings_file) || !file.write(bytes.data(), bytes.size()) || !file.commit()) return false;
  values = std::move(next);
  return true;
}

void load_local_settings() {
  values.clear();
  const DosHandle h = dos_open(k_local_settings_file, DosMode::read);
  if (h == k_no_handle) return;
  const long size = dos_file_size(h);
  if (size > 0 && size <= k_max_bytes) {
    std::string bytes(static_cast<size_t>(size), '\0');
    const long n = dos_read(h, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.resize(static_cast<size_t>(n));
      parse(bytes);
    }
  }
  dos_close(h);
}

void reset_local_settings_state() { values.clear(); }
