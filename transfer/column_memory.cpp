// Reading and rewriting the remembered column mappings.
#include "transfer/column_memory.h"

#include "platform/dos_file.h"
#include "platform/replace_file.h"
#include "transfer/column_map.h"

namespace {

constexpr long k_max_bytes = 1024 * 1024;

std::string escaped(const std::string& name) {
  std::string out;
  for (char c : name) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string header_key(const std::vector<std::string>& names) {
  std::string key;
  for (const std::string& n : names) key += "\t" + escaped(n);
  return key;
}

std::vector<std::string> file_lines() {
  std::vector<std::string> lines;
  const DosHandle h = dos_open(k_column_memory_file, DosMode::read);
  if (h == k_no_handle) return lines;
  const long size = dos_file_size(h);
  std::string bytes;
  if (size > 0 && size <= k_max_bytes) {
    bytes.resize(static_cast<size_t>(size));
    const long n = dos_read(h, bytes.data(), bytes.size());
    bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  dos_close(h);
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    pos = end + 1;
  }
  return lines;
}

// The targets of a line whose header is key; false for another header or
// a damaged line.
bool targets_of(const std::string& line, const std::string& key, size_t columns, std::vector<int>& map) {
  const size_t tab = line.find('\t');
  if (tab == std::string::npos || line.compare(tab, std::string::npos, key) != 0) return false;
  map.clear();
  int value = 0;
  bool digits = false;
  for (size_t i = 0; i <= tab; ++i) {
    const char c = i < tab ? line[i] : ',';
    if (c >= '0' && c <= '9' && value < 1000) {
      value = value * 10 + (c - '0');
      digits = true;
    } else if (c == ',' && digits && value < k_import_targets) {
      map.push_back(value);
      value = 0;
      digits = false;
    } else {
      return false;
    }
  }
  return map.size() == columns;
}

}  // namespace

std::vector<int> remembered_column_map(const std::vector<std::string>& names) {
  const std::string key = header_key(names);
  std::vector<int> map;
  for (const std::string& line : file_lines())
    if (targets_of(line, key, names.size(), map)) return map;
  return {};
}

bool remember_column_map(const std::vector<std::string>& names, const std::vector<int>& map) {
  const std::string key = header_key(names);
  std::string line;
  for (size_t i = 0; i < map.size(); ++i) line += (i ? "," : "") + std::to_string(map[i]);
  std::string bytes = line + key + "\n";
  size_t kept = 1;
  for (const std::string& old : file_lines()) {
    if (kept >= k_remembered_headers) break;
    const size_t tab = old.find('\t');
    if (tab != std::string::npos && old.compare(tab, std::string::npos, key) == 0) continue;
    bytes += old + "\n";
    ++kept;
  }
  ReplaceFile file;
  return file.begin(k_column_memory_file) && file.write(bytes.data(), bytes.size()) && file.commit();
}
