// Writing IMPORT.LOG.
#include "transfer/import_log.h"

#include "platform/replace_file.h"

namespace {

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

}  // namespace

std::string import_log_path(const std::string& import_path) {
  const size_t last = import_path.find_last_of("\\/:");
  return (last == std::string::npos ? std::string() : import_path.substr(0, last + 1)) + k_import_log_name;
}

std::string import_log_text(const std::string& import_path, const std::vector<ImportLogEntry>& entries) {
  std::string text = "Values longer than their fields, cut to fit, in " + import_path + "\n";
  for (const ImportLogEntry& e : entries)
    text += "record " + std::to_string(e.record) + " (line " + std::to_string(e.line) + "), column \"" +
            escaped(e.column) + "\": " + escaped(e.value) + "\n";
  return text;
}

bool write_import_log(const std::string& log_path, const std::string& import_path,
                      const std::vector<ImportLogEntry>& entries) {
  const std::string text = import_log_text(import_path, entries);
  ReplaceFile file;
  return file.begin(log_path) && file.write(text.data(), text.size()) && file.commit();
}

std::string cut_values_text(size_t count) {
  if (count == 1) return "1 value was longer than its field: see IMPORT.LOG";
  return std::to_string(count) + " values were longer than their fields: see IMPORT.LOG";
}
